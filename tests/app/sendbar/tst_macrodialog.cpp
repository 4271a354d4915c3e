// SPDX-License-Identifier: MIT
#include "MacroDialog.h"
#include "NamedChild.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Drives the macro dialog as a user would, finding each control by its accessible name, and reads
// the outcome from the list, the fields and macros(). The helpers below look a control up through
// namedChild(), which gives null when the name is missing or used twice, so the tests depend on
// these names staying unique per widget type. Together they cover adding, editing, moving and
// removing macros, the refusal of an invalid one, and the upper limit on their number.
const Macro kReset{QStringLiteral("Reset"), QStringLiteral("reset\\r"), false, 0ms};
const Macro kPoll{QStringLiteral("Poll"), QStringLiteral("55 01"), true, 100ms};

// Reads the names from the list widget rather than from macros(), so that a list which lags behind
// the edited data is noticed.
QStringList listed(const MacroDialog& dialog)
{
    QStringList names;
    const auto* list = namedChild<QListWidget>(dialog, QStringLiteral("Macros"));
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

// Sends a real mouse click, which a disabled button ignores, instead of calling the button's slot.
void click(const MacroDialog& dialog, const QString& button)
{
    QTest::mouseClick(namedChild<QPushButton>(dialog, button), Qt::LeftButton);
}

void select(const MacroDialog& dialog, int row)
{
    namedChild<QListWidget>(dialog, QStringLiteral("Macros"))->setCurrentRow(row);
}

} // namespace

class TestMacroDialog : public QObject {
    Q_OBJECT
private slots:
    void everyControlIsNamed();
    void addsAndEdits();
    void reorders();
    void removes();
    void refusesAnInvalidMacro();
    void addsTwelveAtMost();
};

void TestMacroDialog::everyControlIsNamed()
{
    // Looking them up as plain QWidget makes the names unique across all widget types: a label
    // with the same accessible name as its field would fail this.
    MacroDialog dialog({kReset});
    for (const char* name :
         {"Macros", "Add", "Remove", "Move Up", "Move Down", "Name", "Text", "Hex", "Repeat Every"})
        QVERIFY2(namedChild<QWidget>(dialog, QString::fromLatin1(name)), name);
}

void TestMacroDialog::addsAndEdits()
{
    MacroDialog dialog({kReset});
    dialog.show();
    click(dialog, QStringLiteral("Add"));
    QCOMPARE(listed(dialog), QStringList({"Reset", "Macro 2"}));
    auto* name = namedChild<QLineEdit>(dialog, QStringLiteral("Name"));
    // The new macro already has a name, "Macro 2". Selecting it lets the typed text replace it
    // instead of being added to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Ping"));
    QTest::keyClicks(namedChild<QLineEdit>(dialog, QStringLiteral("Text")), QStringLiteral("70 0d"));
    namedChild<QCheckBox>(dialog, QStringLiteral("Hex"))->click();
    namedChild<QSpinBox>(dialog, QStringLiteral("Repeat Every"))->setValue(250);
    // No button confirms the edit: the list has to follow the name field as it is typed.
    QCOMPARE(listed(dialog), QStringList({"Reset", "Ping"}));

    // Going back to a macro shows its own fields.
    select(dialog, 0);
    QCOMPARE(name->text(), QStringLiteral("Reset"));
    QCOMPARE(namedChild<QLineEdit>(dialog, QStringLiteral("Text"))->text(), QStringLiteral("reset\\r"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.macros(),
             QList<Macro>({kReset, Macro{QStringLiteral("Ping"), QStringLiteral("70 0d"), true, 250ms}}));
}

void TestMacroDialog::reorders()
{
    const Macro third{QStringLiteral("Third"), QStringLiteral("3"), false, 0ms};
    MacroDialog dialog({kReset, kPoll, third});
    select(dialog, 2);
    QVERIFY(!namedChild<QPushButton>(dialog, QStringLiteral("Move Down"))->isEnabled());
    // The second click works without a new selection because the selection moves along with the
    // macro: Third goes from row 2 to 1 and then to 0.
    click(dialog, QStringLiteral("Move Up"));
    click(dialog, QStringLiteral("Move Up"));
    QVERIFY(!namedChild<QPushButton>(dialog, QStringLiteral("Move Up"))->isEnabled());
    QCOMPARE(listed(dialog), QStringList({"Third", "Reset", "Poll"}));
    select(dialog, 1);
    click(dialog, QStringLiteral("Move Down"));
    QCOMPARE(listed(dialog), QStringList({"Third", "Poll", "Reset"}));
    QCOMPARE(dialog.macros(), QList<Macro>({third, kPoll, kReset}));
    // Reset was moved from row 1 to row 2, and the fields must still show it rather than Poll,
    // which took its old row.
    QCOMPARE(namedChild<QLineEdit>(dialog, QStringLiteral("Name"))->text(), QStringLiteral("Reset"));
}

void TestMacroDialog::removes()
{
    MacroDialog dialog({kReset, kPoll});
    select(dialog, 0);
    click(dialog, QStringLiteral("Remove"));
    QCOMPARE(dialog.macros(), QList<Macro>({kPoll}));
    // After the removal the remaining macro becomes the current one, so the next Remove needs no
    // selection.
    QCOMPARE(namedChild<QLineEdit>(dialog, QStringLiteral("Name"))->text(), QStringLiteral("Poll"));
    click(dialog, QStringLiteral("Remove"));
    QCOMPARE(dialog.macros(), QList<Macro>());
    // With an empty list there is nothing to remove or edit, so the button and the fields go dead.
    QVERIFY(!namedChild<QPushButton>(dialog, QStringLiteral("Remove"))->isEnabled());
    QVERIFY(!namedChild<QLineEdit>(dialog, QStringLiteral("Name"))->isEnabled());
}

void TestMacroDialog::refusesAnInvalidMacro()
{
    MacroDialog dialog({kReset, kPoll});
    dialog.show();
    select(dialog, 1);
    // The keys go to the end of "55 01" and make it "55 01 0", whose seventh character is a digit
    // without a partner.
    QTest::keyClicks(namedChild<QLineEdit>(dialog, QStringLiteral("Text")), QStringLiteral(" 0"));
    // Leaving the faulty macro first shows that accept() checks the whole list and not just the
    // macro on display.
    select(dialog, 0);
    dialog.accept();
    QVERIFY(dialog.isVisible());
    // The refusal selects the macro at fault again, so that its fields are there to correct.
    QCOMPARE(namedChild<QListWidget>(dialog, QStringLiteral("Macros"))->currentRow(), 1);
    QCOMPARE(
        namedChild<QLabel>(dialog, QStringLiteral("Problem"))->text(),
        QStringLiteral("Macro \"Poll\": The byte \"0\" at 7 is not finished: a byte takes two hex digits."));
}

void TestMacroDialog::addsTwelveAtMost()
{
    MacroDialog dialog({});
    // Clicks exactly up to the limit; the button must be off after the last one.
    for (int i = 0; i < Macro::kMaxCount; ++i)
        click(dialog, QStringLiteral("Add"));
    QCOMPARE(dialog.macros().size(), Macro::kMaxCount);
    QVERIFY(!namedChild<QPushButton>(dialog, QStringLiteral("Add"))->isEnabled());
}

QTEST_MAIN(TestMacroDialog)
#include "tst_macrodialog.moc"
