// SPDX-License-Identifier: MIT
#include "MacroDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Edits a copy of the macros whose rows match the rows of the list widget one for one. Choosing a
// row loads its macro into the fields through showMacro(), and a change in a field goes back
// through editMacro(), which writes all four fields to the current row. Adding, removing and
// moving must change both lists alike, the copy first, because row signals read it. A macro may be
// invalid while the dialog is open, and only accept() insists on validity.
QPushButton* namedButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    return button;
}

} // namespace

// Macros beyond the first kMaxCount are dropped from the copy, so they are missing from macros()
// too.
MacroDialog::MacroDialog(const QList<Macro>& macros, QWidget* parent)
    : QDialog(parent), edited(macros.mid(0, Macro::kMaxCount))
{
    setWindowTitle(QStringLiteral("Macros"));
    list = new QListWidget(this);
    list->setAccessibleName(QStringLiteral("Macros"));
    for (const Macro& macro : edited)
        list->addItem(macro.name);

    addButton = namedButton(QStringLiteral("Add"), this);
    removeButton = namedButton(QStringLiteral("Remove"), this);
    upButton = namedButton(QStringLiteral("Move Up"), this);
    downButton = namedButton(QStringLiteral("Move Down"), this);
    auto* listButtons = new QVBoxLayout;
    for (QPushButton* button : {addButton, removeButton, upButton, downButton})
        listButtons->addWidget(button);
    listButtons->addStretch();

    nameField = new QLineEdit(this);
    nameField->setAccessibleName(QStringLiteral("Name"));
    textField = new QLineEdit(this);
    textField->setAccessibleName(QStringLiteral("Text"));
    textField->setToolTip(
        QStringLiteral("Escapes: \\r \\n \\t \\e \\xHH \\\\; with Hex: pairs of hex digits"));
    hexBox = new QCheckBox(QStringLiteral("Hex"), this);
    hexBox->setAccessibleName(QStringLiteral("Hex"));
    periodField = new QSpinBox(this);
    periodField->setAccessibleName(QStringLiteral("Repeat Every"));
    // The range starts at 0 for a single send, so 1 to 9 ms can be entered as well; problem() is
    // what refuses them.
    periodField->setRange(0, int(Macro::kMaxPeriod.count()));
    periodField->setSuffix(QStringLiteral(" ms"));
    // Shown in place of the number at the field's minimum, 0.
    periodField->setSpecialValueText(QStringLiteral("Once"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), nameField);
    form->addRow(QStringLiteral("Text"), textField);
    form->addRow(QString(), hexBox);
    form->addRow(QStringLiteral("Repeat Every"), periodField);

    problemLabel = new QLabel(this);
    problemLabel->setTextFormat(Qt::PlainText);
    problemLabel->setWordWrap(true);
    problemLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
    problemLabel->setAccessibleName(QStringLiteral("Problem"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* top = new QHBoxLayout;
    top->addWidget(list, 1);
    top->addLayout(listButtons);
    top->addLayout(form, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(problemLabel);
    layout->addWidget(buttons);

    connect(addButton, &QPushButton::clicked, this, &MacroDialog::addMacro);
    connect(removeButton, &QPushButton::clicked, this, &MacroDialog::removeMacro);
    connect(upButton, &QPushButton::clicked, this, [this] { moveMacro(-1); });
    connect(downButton, &QPushButton::clicked, this, [this] { moveMacro(1); });
    connect(list, &QListWidget::currentRowChanged, this, &MacroDialog::showMacro);
    // textEdited comes only from the user's typing, but toggled and valueChanged below also come
    // from changes made in code, which is why showMacro() blocks signals.
    connect(nameField, &QLineEdit::textEdited, this, &MacroDialog::editMacro);
    connect(textField, &QLineEdit::textEdited, this, &MacroDialog::editMacro);
    connect(hexBox, &QCheckBox::toggled, this, &MacroDialog::editMacro);
    connect(periodField, &QSpinBox::valueChanged, this, &MacroDialog::editMacro);
    connect(buttons, &QDialogButtonBox::accepted, this, &MacroDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MacroDialog::reject);

    list->setCurrentRow(edited.isEmpty() ? -1 : 0);
    // With an empty list the row stays -1 and no signal comes, so this call is what disables the
    // fields and sets the buttons.
    showMacro(list->currentRow());
}

void MacroDialog::accept()
{
    for (qsizetype row = 0; row < edited.size(); ++row) {
        const QString problem = edited.at(row).problem();
        if (!problem.isEmpty()) {
            // Selecting the row loads the faulty macro into the fields. If it was already current
            // nothing is signalled, so the message is set here in either case.
            list->setCurrentRow(int(row));
            problemLabel->setText(problem);
            return;
        }
    }
    QDialog::accept();
}

void MacroDialog::addMacro()
{
    Macro macro;
    // The number is the count plus one, so names can repeat: with Macro 1 to 3, removing the first
    // and adding one gives a second "Macro 3". Rows, not names, tell macros apart.
    macro.name = QStringLiteral("Macro %1").arg(edited.size() + 1);
    // The copy grows first, because selecting the new row below runs showMacro(), which reads the
    // macro from it.
    edited.append(macro);
    list->addItem(macro.name);
    list->setCurrentRow(int(edited.size() - 1));
    nameField->setFocus();
    nameField->selectAll();
}

void MacroDialog::removeMacro()
{
    const int row = list->currentRow();
    if (row < 0)
        return;
    edited.removeAt(row);
    // takeItem() hands the item over to the caller, who has to delete it.
    delete list->takeItem(row);
    // The row may have changed while the item was being removed, so the fields are loaded again
    // once both lists agree.
    showMacro(list->currentRow());
}

void MacroDialog::moveMacro(int step)
{
    const int row = list->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= edited.size())
        return;
    edited.move(row, to);
    // The item is taken out before it is inserted, so the target counts in the shortened list,
    // just as in QList::move(). Moving A down in A, B, C leaves B, C, and inserting at 1 gives B,
    // A, C.
    list->insertItem(to, list->takeItem(row));
    list->setCurrentRow(to);
    // If the target row is already current, setCurrentRow() signals nothing, so the fields and
    // buttons are refreshed directly.
    showMacro(to);
}

void MacroDialog::showMacro(int row)
{
    const bool shown = row >= 0 && row < edited.size();
    // Without a valid row a default macro empties the fields, which are then disabled.
    const Macro macro = shown ? edited.at(row) : Macro();
    {
        // Unblocked, setChecked() could run editMacro() while the period field still held the
        // previous macro's value, and so store that period in this macro.
        const QSignalBlocker quietName(nameField);
        const QSignalBlocker quietText(textField);
        const QSignalBlocker quietHex(hexBox);
        const QSignalBlocker quietPeriod(periodField);
        nameField->setText(macro.name);
        textField->setText(macro.text);
        hexBox->setChecked(macro.hex);
        periodField->setValue(int(macro.period.count()));
    }
    for (QWidget* field : {static_cast<QWidget*>(nameField), static_cast<QWidget*>(textField),
                           static_cast<QWidget*>(hexBox), static_cast<QWidget*>(periodField)})
        field->setEnabled(shown);
    problemLabel->setText(shown ? macro.problem() : QString());
    refreshButtons();
}

void MacroDialog::editMacro()
{
    const int row = list->currentRow();
    if (row < 0)
        return;
    Macro& macro = edited[row];
    macro.name = nameField->text();
    macro.text = textField->text();
    macro.hex = hexBox->isChecked();
    macro.period = std::chrono::milliseconds(periodField->value());
    // Keeps the list's entry in step with the name as it is typed.
    list->item(row)->setText(macro.name);
    problemLabel->setText(macro.problem());
}

void MacroDialog::refreshButtons()
{
    const int row = list->currentRow();
    addButton->setEnabled(edited.size() < Macro::kMaxCount);
    removeButton->setEnabled(row >= 0);
    upButton->setEnabled(row > 0);
    // The last row has nothing below it: with three macros, row 2 fails 2 + 1 < 3.
    downButton->setEnabled(row >= 0 && row + 1 < edited.size());
}
