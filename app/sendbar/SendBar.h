// SPDX-License-Identifier: MIT
#ifndef SENDBAR_H
#define SENDBAR_H

#include "Macro.h"
#include "SendHistory.h"

#include <QList>
#include <QWidget>

class MacroPlayer;
class QCheckBox;
class QComboBox;
class QAction;
class QLineEdit;
class QPushButton;
class QToolBar;
class SendOutlet;

// The bar under the terminal views: a line sent with the chosen line end or given as hex bytes,
// the lines sent this run behind Up and Down, and the macros' buttons, pressed also with
// Ctrl+F1 to Ctrl+F12 anywhere in its window while it is shown.
class SendBar : public QWidget {
    Q_OBJECT
public:
    explicit SendBar(QWidget* parent = nullptr);

    // None while disconnected: Send and the macros are disabled and repeats stop.
    void setOutlet(SendOutlet* outlet);

    // Macros that are not valid are left out.
    void setMacros(const QList<Macro>& macros);
    const QList<Macro>& macros() const;

    // Sends the field's line; an invalid field turns red, says why in its tool tip and sends
    // nothing.
    void send();
    void pressMacro(int position);
    void editMacros();
    // Shows or hides the bar, its window growing or shrinking by the bar's height so the views
    // keep theirs. Hiding it stops every repeat.
    void showInWindow(bool shown);

    QLineEdit* lineField() const { return field; }
    QComboBox* lineEndList() const { return lineEnds; }
    QCheckBox* hexBox() const { return hex; }
    const SendHistory& history() const { return sentLines; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The macro a key event presses (Ctrl+F1 to Ctrl+F12 in the bar's window), or -1.
    int macroKey(QObject* watched, QEvent* event) const;
    void showMacroButtons();
    void showRepeating(int position, bool repeating);
    void markField(const QString& problem);
    void recheckField();

    SendOutlet* outlet = nullptr;
    SendHistory sentLines;
    MacroPlayer* player = nullptr;
    QLineEdit* field = nullptr;
    QComboBox* lineEnds = nullptr;
    QCheckBox* hex = nullptr;
    QPushButton* sendButton = nullptr;
    // Macros that do not fit go behind its extension button rather than widen the window.
    QToolBar* macroBar = nullptr;
    QList<QAction*> macroActions;
    QPushButton* macrosButton = nullptr;
};

#endif
