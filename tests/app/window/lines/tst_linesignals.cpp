// SPDX-License-Identifier: MIT
// The input lines and the break in the real window: on the simulated board, whose firmware drives
// the lines and answers a break, and on a pseudo-terminal, which has no lines at all.
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "LineIndicator.h"
#include "MenuEntryTag.h"
#include "PseudoTerminal.h"
#include "QuarnApplication.h"
#include "TerminalView.h"
#include "WindowTestMain.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// shownLines() reports in this order, so expected lists must follow it too. The names also
// complete the indicators' object names.
const QStringList kLines = {QStringLiteral("CTS"), QStringLiteral("DSR"), QStringLiteral("RI"),
                            QStringLiteral("CD")};
// The board's four channels come first, then the pseudo-terminal.
constexpr std::uint32_t kBoard = 0;
constexpr std::uint32_t kPseudoTerminal = 4;

} // namespace

// One pseudo-terminal serves the whole run, while each test gets its own window. The simulated
// board keeps its line states across connections, so a test that raises lines has to lower them
// again.
class TestLineSignals : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void greyedOutWhileDisconnected();
    void boardLinesFollowTheFirmware();
    void sendBreakReachesTheFirmware();
    void pseudoTerminalHasNoLinesToShow();

private:
    FormquarnUi& ui() { return *form->ui; }
    LineIndicator* indicator(const QString& line) const;
    void connectTo(std::uint32_t index);
    void typeLine(const QString& line);
    // The lines the indicators show as checked, and that assistive technology reads as checked.
    QStringList shownLines() const;
    void expectGreyedOut(const QString& reason);

    std::unique_ptr<PseudoTerminal> pty;
    std::unique_ptr<TForm1> form;
};

void TestLineSignals::initTestCase()
{
    pty = std::make_unique<PseudoTerminal>();
    QVERIFY(pty->isValid());
    // Set before the first window exists, so the port is there when devices are listed.
    qputenv("ZUKQIO_PORTS", pty->portPath());
}

void TestLineSignals::init()
{
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestLineSignals::cleanup()
{
    form->close();
    form.reset();
}

// Builds the object name from the line, so "CTS" finds "indicatorCTS". An unknown name gives null,
// which the callers do not expect.
LineIndicator* TestLineSignals::indicator(const QString& line) const
{
    return form->findChild<LineIndicator*>(QStringLiteral("indicator") + line);
}

void TestLineSignals::connectTo(std::uint32_t index)
{
    // The "Connect UART" list as the application menu fills it on opening.
    form->buttonBigClick();
    // Entries are matched by the device index in their tag, not by their position. Those without
    // data are passed over before decoding.
    const QList<QAction*> entries = ui().menuConnectUart->actions();
    const auto entry = std::find_if(entries.begin(), entries.end(), [index](const QAction* action) {
        return !action->data().isNull() && MenuEntryTag::decode(action->data()).index == index;
    });
    QVERIFY(entry != entries.end());
    (*entry)->trigger();
    QVERIFY(form->uartTerminal.IsOpen());
}

// What is typed in the terminal goes to the connected device; for the board, Return completes a
// command such as "lines cts 1".
void TestLineSignals::typeLine(const QString& line)
{
    QTest::keyClicks(ui().memoText, line);
    QTest::keyClick(ui().memoText, Qt::Key_Return);
}

// If the widget and its accessible state disagree, the result is a sentence that equals no
// expected list. The comparison then fails and prints the reason.
QStringList TestLineSignals::shownLines() const
{
    QStringList on;
    for (const QString& line : kLines) {
        LineIndicator* box = indicator(line);
        const bool checked = QAccessible::queryAccessibleInterface(box)->state().checked;
        if (checked != box->isChecked())
            return {QStringLiteral("(assistive technology reads another state)")};
        if (checked)
            on << line;
    }
    return on;
}

// Checks without waiting, so callers need the final state to be in place already.
void TestLineSignals::expectGreyedOut(const QString& reason)
{
    for (const QString& line : kLines) {
        QVERIFY2(!indicator(line)->isEnabled(), qPrintable(line));
        QVERIFY2(!indicator(line)->isChecked(), qPrintable(line));
        QCOMPARE(indicator(line)->toolTip(), reason);
    }
}

void TestLineSignals::greyedOutWhileDisconnected()
{
    // Name and role must be readable even while the indicators are disabled.
    for (const QString& line : kLines) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(indicator(line));
        QCOMPARE(accessible->text(QAccessible::Name), line);
        QCOMPARE(accessible->role(), QAccessible::CheckBox);
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(ui().buttonSendBreak)->text(QAccessible::Name),
             QStringLiteral("Send Break"));
    expectGreyedOut(QStringLiteral("Not connected: the lines show while a device is connected"));
    QVERIFY(!ui().buttonSendBreak->isEnabled());
}

void TestLineSignals::boardLinesFollowTheFirmware()
{
    connectTo(kBoard);
    // The indicators come alive some time after the connection opens, so this waits for one before
    // reading the lines.
    QTRY_VERIFY(indicator(QStringLiteral("CTS"))->isEnabled());
    QCOMPARE(shownLines(), QStringList());
    typeLine(QStringLiteral("lines cts 1"));
    QTRY_COMPARE(shownLines(), QStringList{QStringLiteral("CTS")});
    typeLine(QStringLiteral("lines cts 0"));
    QTRY_COMPARE(shownLines(), QStringList());
    // Raised in the reverse of the display order, which shows that the result depends on the
    // states and not on the order of the commands.
    typeLine(QStringLiteral("lines cd 1"));
    typeLine(QStringLiteral("lines ri 1"));
    typeLine(QStringLiteral("lines dsr 1"));
    QTRY_COMPARE(shownLines(),
                 (QStringList{QStringLiteral("DSR"), QStringLiteral("RI"), QStringLiteral("CD")}));
    QCOMPARE(indicator(QStringLiteral("RI"))->toolTip(), QStringLiteral("Ring Indicator"));

    // No wait follows: disconnecting has to grey out the indicators before click() returns.
    ui().buttonDisconnect->click();
    expectGreyedOut(QStringLiteral("Not connected: the lines show while a device is connected"));
    QVERIFY(!ui().buttonSendBreak->isEnabled());
    // The board still drives them; they show again with the next connection.
    connectTo(kBoard);
    QTRY_COMPARE(shownLines(),
                 (QStringList{QStringLiteral("DSR"), QStringLiteral("RI"), QStringLiteral("CD")}));
    // Lowered again because the board would carry the raised lines into the next connection.
    typeLine(QStringLiteral("lines cd 0"));
    typeLine(QStringLiteral("lines ri 0"));
    typeLine(QStringLiteral("lines dsr 0"));
    QTRY_COMPARE(shownLines(), QStringList());
}

void TestLineSignals::sendBreakReachesTheFirmware()
{
    connectTo(kBoard);
    QVERIFY(ui().buttonSendBreak->isEnabled());
    // Emptied so that the "break" found below comes from this press and not from earlier output.
    ui().memoText->clear();
    ui().buttonSendBreak->click();
    // Held for a while: the button waits for the release, and the window goes on meanwhile.
    QVERIFY(!ui().buttonSendBreak->isEnabled());
    QTRY_VERIFY(ui().memoText->text().contains(QStringLiteral("break")));
    // The button comes back when the break is released, and by then the focus is in the terminal
    // again.
    QTRY_VERIFY(ui().buttonSendBreak->isEnabled());
    QCOMPARE(QApplication::focusWidget(), ui().memoText);
    // Released: the next press is another break.
    ui().memoText->clear();
    // The firmware can report a second break only if the first one ended.
    ui().buttonSendBreak->click();
    QTRY_VERIFY(ui().memoText->text().contains(QStringLiteral("break")));
}

void TestLineSignals::pseudoTerminalHasNoLinesToShow()
{
    connectTo(kPseudoTerminal);
    // Whether the port can report its lines becomes known after connecting, so one tooltip is
    // awaited and the four indicators are then checked together.
    QTRY_COMPARE(indicator(QStringLiteral("CTS"))->toolTip(),
                 QStringLiteral("This port cannot report its lines"));
    expectGreyedOut(QStringLiteral("This port cannot report its lines"));
    // Connected, so the button is there; the port refuses the break and nothing is held.
    QVERIFY(ui().buttonSendBreak->isEnabled());
    ui().buttonSendBreak->click();
    // Still enabled straight after the click: a refused break must not start the hold that
    // disables the button.
    QVERIFY(ui().buttonSendBreak->isEnabled());
    // Listens for 100 ms to show that no ordinary bytes went out in place of the break.
    QCOMPARE(pty->receive(std::chrono::milliseconds(100)), QByteArray());
}

WINDOW_TEST_MAIN(QuarnApplication, TestLineSignals)

#include "tst_linesignals.moc"
