// SPDX-License-Identifier: MIT
#ifndef MACRODIALOG_H
#define MACRODIALOG_H

#include "Macro.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// "Macros...": adds, edits, reorders and removes the send bar's macros. The list given is edited
// in a copy; OK takes it only when every macro is valid.
class MacroDialog : public QDialog {
    Q_OBJECT
public:
    explicit MacroDialog(const QList<Macro>& macros, QWidget* parent = nullptr);

    const QList<Macro>& macros() const { return edited; }

    void accept() override;

private:
    void addMacro();
    void removeMacro();
    void moveMacro(int step);
    void showMacro(int row);
    void editMacro();
    void refreshButtons();

    QList<Macro> edited;
    QListWidget* list = nullptr;
    QLineEdit* nameField = nullptr;
    QLineEdit* textField = nullptr;
    QCheckBox* hexBox = nullptr;
    QSpinBox* periodField = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;
    QPushButton* upButton = nullptr;
    QPushButton* downButton = nullptr;
    QLabel* problemLabel = nullptr;
};

#endif
