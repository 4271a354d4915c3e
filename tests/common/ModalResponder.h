// SPDX-License-Identifier: MIT
#ifndef MODALRESPONDER_H
#define MODALRESPONDER_H

#include "Formquarn.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// What a message box showed.
struct SeenBox {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
    bool windowShown = false;
};

// Answers every modal window that turns up while it lives: records and confirms message boxes,
// and answers a file dialog with the chosen path, or a text dialog with it as the text; either is
// cancelled when there is none.
class ModalResponder {
public:
    explicit ModalResponder(QString chosenPath = QString()) : path(std::move(chosenPath))
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
    }

    QList<SeenBox> boxes;
    QStringList dialogTitles;

    QStringList texts() const
    {
        QStringList list;
        for (const SeenBox& box : boxes)
            list << box.text;
        return list;
    }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            bool windowShown = false;
            for (QWidget* widget : QApplication::topLevelWidgets())
                windowShown = windowShown || (qobject_cast<TForm1*>(widget) && widget->isVisible());
            boxes.append({box->windowTitle(), box->text(), box->textFormat(), box->icon(),
                          box->standardButtons(), box->isModal(), windowShown});
            box->button(QMessageBox::Ok)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialogTitles << dialog->windowTitle();
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(path);
                static_cast<QDialog*>(dialog)->accept();
            }
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            dialogTitles << input->windowTitle();
            if (path.isEmpty()) {
                input->reject();
            } else {
                input->setTextValue(path);
                input->accept();
            }
        }
    }

    QString path;
    QTimer timer;
};

#endif
