// SPDX-License-Identifier: MIT
#include "FileDialogDefinition.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "QuarnApplication.h"
#include "Quarnthread.h"
#include "RedrawCounter.h"
#include "RibbonGroup.h"
#include "RibbonPager.h"
#include "TerminalView.h"
#include "WindowTestMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>
#include <memory>

// Runs the real window against the simulated devices board, dual and single: entries 0 to 3 are
// the board's channels A to D, 4 and 5 the dual chip's, 6 the single chip.
namespace {

// init() waits until enumeration returns this many devices, since the tests address them by fixed
// index.
constexpr int kDeviceCount = 7;
// Reply to the "status" command after a full board connect. The ctl field holds the control byte;
// without an open control channel the firmware answers "ctl=--" instead, which other tests look
// for.
const QString kStartStatus =
    QStringLiteral("baud=9600 data=8 parity=none stop=1 flow=rtscts rts=1 dtr=1 ctl=06");
// Printed by the firmware each time RESET is released, so the tests count how often it occurs.
const QString kBoardReady = QStringLiteral("Quarn Board ready");

// One run-time menu entry as the user sees it: caption, tag, enabled state, and for an entry
// with a sub-list its heading and sub-entry titles.
struct Entry {
    QString caption;
    // The device index as it stands in the drop-down and the board list. The UART list of the
    // application menu adds 0x10000, so 0x10004 there means device 4.
    int tag = 0;
    bool enabled = true;
    // Headings are written with a leading "#" and disabled sub-entries with a trailing " (off)",
    // so one string list can hold titles, kinds and states.
    QStringList subList;

    // QCOMPARE on a QList<Entry> needs this to compare the elements.
    bool operator==(const Entry& other) const
    {
        return caption == other.caption && tag == other.tag && enabled == other.enabled &&
               subList == other.subList;
    }
};

// Qt Test finds this overload by argument type and prints its result when a comparison fails, then
// frees the string. The tag is shown in hexadecimal, for example "QL-2600 A (QD0001A) [10004] {}".
char* toString(const Entry& entry)
{
    return QTest::toString(QStringLiteral("%1 [%2]%3 {%4}")
                               .arg(entry.caption)
                               .arg(entry.tag, 0, 16)
                               .arg(entry.enabled ? QString() : QStringLiteral(" disabled"))
                               .arg(entry.subList.join(QLatin1Char('|'))));
}

// Returns an empty string for an action that is not a widget action holding a label, which callers
// take to mean "not a heading". The casts accept null and pass it on.
QString headingText(const QAction* action)
{
    auto* widgetAction = qobject_cast<const QWidgetAction*>(action);
    auto* label = widgetAction ? qobject_cast<QLabel*>(widgetAction->defaultWidget()) : nullptr;
    return label ? QStringLiteral("#") + label->text() : QString();
}

// Headings and other rows made of widgets are left out; the rest keeps its menu order. A menu
// without devices therefore gives an empty list even though its fixed rows are still there.
QList<QAction*> runTimeEntries(const QMenu* menu)
{
    QList<QAction*> entries;
    for (QAction* action : menu->actions()) {
        if (!qobject_cast<QWidgetAction*>(action))
            entries << action;
    }
    return entries;
}

// Turns the menu into plain values that can be compared with an expected list in one step.
// Sub-menus are read one level deep, and there the headings are kept, unlike at the top level.
QList<Entry> entriesOf(const QMenu* menu)
{
    QList<Entry> entries;
    for (const QAction* action : runTimeEntries(menu)) {
        Entry entry{action->text(), action->data().toInt(), action->isEnabled(), {}};
        if (action->menu()) {
            for (const QAction* sub : action->menu()->actions()) {
                const QString heading = headingText(sub);
                entry.subList << (heading.isEmpty() ? sub->text() + (sub->isEnabled() ? "" : " (off)")
                                                    : heading);
            }
        }
        entries << entry;
    }
    return entries;
}

// Returns the first match, or null when no entry has the tag, so callers check before use. An
// action without data also reads as 0 and would match tag 0 if it came first.
QAction* entryTagged(const QMenu* menu, int tag)
{
    for (QAction* action : runTimeEntries(menu)) {
        if (action->data().toInt() == tag)
            return action;
    }
    return nullptr;
}

// Watches for the next message box, records its text and presses OK.
class MessageBoxCloser {
public:
    // Polls every 10 ms because a modal box runs its own event loop and the code that opened it
    // does not return until the box closes. The timer still fires in that loop. It is a member, so
    // the polling ends with this object and the captured pointer does not outlive it.
    MessageBoxCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box && box->isVisible()) {
                    // Taken before the click, which closes the box.
                    text = box->text();
                    box->button(QMessageBox::Ok)->click();
                }
            }
        });
        timer.start(10);
    }

    // Stays empty until a box has been seen, so a test can wait for it to take the expected value.
    QString text;

private:
    QTimer timer;
};

} // namespace

// Lets QList<Entry> serve as a column type in the test data.
Q_DECLARE_METATYPE(Entry)

class TestConnect : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() before and cleanup() after each test function and each data row, so
    // every one of them gets a window of its own. The tests then drive that window through its
    // menus, buttons and keys, and check the open channels, the worker threads and what the window
    // shows.
    void init();
    void cleanup();

    void idleWindowStaysStill();
    void noDeviceLeavesListsEmpty();
    void applicationMenuLists();
    void applicationMenuFilledBeforeShown();
    void dropdownLists_data();
    void dropdownLists();
    void dropdownOpensOverButtonWithoutBlocking();
    void connectTypeMarks();

    void connectBoard();
    void connectWhileConnected();
    void connectUartOnBoardChannel();
    void dropdownConnectsByClick();
    void boardWithoutControlChannel();
    void releasingResetAnnouncesBoard();
    void escapeOnWindowOnly();
    void disconnectKeepsTitle();
    void badBaudLeavesHalfConnect();
    void typedBaudStaysInTheField();
    void unplugDisconnectsOnLaterTick();
    void timerRestsUntilSomethingChanges();

private:
    // Valid only between init() and cleanup(), while the form exists.
    FormquarnUi& ui() { return *form->ui; }
    void openApplicationMenu();
    void connectFromApplicationMenu(QMenu* subMenu, int tag);
    void typeLine(const QString& line);
    void expectDisconnected();

    // Created in init() and destroyed in cleanup(), so modes, titles and typed text do not carry
    // over to the next test.
    std::unique_ptr<TForm1> form;
};

void TestConnect::init()
{
    // An unplugged board is listed again after a second; wait for it so each test sees all devices.
    CUart probe;
    // The enumeration is repeated on each try. The cast gives both sides the same type, as
    // QCOMPARE requires.
    QTRY_COMPARE_WITH_TIMEOUT(probe.EnumerateDevices(), std::uint32_t(kDeviceCount), 5000);
    form = std::make_unique<TForm1>();
    form->show();
    // The tests check visibility, focus and repainting, which mean little before the window is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

// Runs after a failed test too. Closing the window must by itself release both channels and end
// both workers, whatever state the test left; this is checked before the form is destroyed because
// the checks read its members.
void TestConnect::cleanup()
{
    form->close();
    QVERIFY(!form->uartTerminal.IsOpen());
    QVERIFY(!form->uartBoard.IsOpen());
    QVERIFY(!form->inThread && !form->outThread);
    form.reset();
}

// Showing the menu is what fills its lists. It is hidden again at once, and the entries remain for
// the caller to read or trigger.
void TestConnect::openApplicationMenu()
{
    ui().menuButtonBig->popup(QPoint(0, 0));
    ui().menuButtonBig->hide();
}

// Connects the way a user would from the application menu, but without mouse events. A failed
// check leaves only this helper, not the calling test, which then fails on its own checks.
void TestConnect::connectFromApplicationMenu(QMenu* subMenu, int tag)
{
    openApplicationMenu();
    QAction* entry = entryTagged(subMenu, tag);
    QVERIFY(entry);
    entry->trigger();
}

// The Return key ends the line, so the simulated firmware takes it as a command.
void TestConnect::typeLine(const QString& line)
{
    QTest::keyClicks(ui().memoText, line);
    QTest::keyClick(ui().memoText, Qt::Key_Return);
}

// Checks without waiting, so the disconnect must already be complete when this is called. Panel 1
// belongs to the terminal channel and panel 3 to the board's control channel.
void TestConnect::expectDisconnected()
{
    QVERIFY(!form->uartTerminal.IsOpen());
    QVERIFY(!form->uartBoard.IsOpen());
    QVERIFY(!form->inThread && !form->outThread);
    QVERIFY(!ui().buttonConnect->isHidden());
    QVERIFY(ui().buttonDisconnect->isHidden());
    QCOMPARE(ui().statusPanels[1]->text(), QStringLiteral("disconnected"));
    QCOMPARE(ui().statusPanels[3]->text(), QStringLiteral("disconnected"));
}

void TestConnect::idleWindowStaysStill()
{
    // The timer disconnects on every tick while nothing is open.
    QTRY_COMPARE(ui().statusPanels[1]->text(), QStringLiteral("disconnected"));
    QCOMPARE(ui().statusPanels[3]->text(), QStringLiteral("disconnected"));
    QTRY_COMPARE(ui().statusPanels[4]->text(), QStringLiteral("No File"));
    // Lets repaints still pending from the start-up run out before counting begins.
    QTest::qWait(50);
    // Created only after the panels have their final text, so those first changes are not counted.
    RedrawCounter counter({ui().statusBar, ui().statusPanels[1], ui().statusPanels[3], ui().statusPanels[4],
                           ui().buttonConnect, ui().tbConnection});
    QTest::qWait(300);
    // Setting a text or a visibility that is already in place must not cause a repaint, or the
    // idle window would flicker.
    QCOMPARE(counter.count, 0);
    QVERIFY(!ui().buttonConnect->isHidden());
    QVERIFY(ui().buttonDisconnect->isHidden());
}

void TestConnect::noDeviceLeavesListsEmpty()
{
    // The simulated devices come from this environment variable, which later tests in the same
    // process also need.
    const QByteArray devices = qgetenv("ZUKQIO_SIMULATE");
    qputenv("ZUKQIO_SIMULATE", "");
    openApplicationMenu();
    ui().buttonConnect->click();
    ui().dropdownConnectMenu->close();
    // Restored before the checks, because a failing check returns at once and would leave the
    // following tests without devices.
    qputenv("ZUKQIO_SIMULATE", devices);
    QVERIFY(runTimeEntries(ui().menuConnectQuarn).isEmpty());
    QVERIFY(runTimeEntries(ui().menuConnectUart).isEmpty());
    QVERIFY(runTimeEntries(ui().dropdownConnectMenu).isEmpty());
}

void TestConnect::applicationMenuLists()
{
    // The board's four channels are folded into one entry that lists the four serial numbers and
    // carries the index of the first channel.
    const QList<Entry> boards = {
        {QStringLiteral("Quarn Board A (QB0001A,QB0001B,QB0001C,QB0001D)"), 0, true, {}}};
    // The same channels appear here one by one, together with those of the other two chips, and
    // 0x10000 is added to each index.
    const QList<Entry> channels = {{QStringLiteral("Quarn Board A (QB0001A)"), 0x10000, true, {}},
                                   {QStringLiteral("Quarn Board B (QB0001B)"), 0x10001, true, {}},
                                   {QStringLiteral("Quarn Board C (QB0001C)"), 0x10002, true, {}},
                                   {QStringLiteral("Quarn Board D (QB0001D)"), 0x10003, true, {}},
                                   {QStringLiteral("QL-2600 A (QD0001A)"), 0x10004, true, {}},
                                   {QStringLiteral("QL-2600 B (QD0001B)"), 0x10005, true, {}},
                                   {QStringLiteral("QL-1500 (QS0001)"), 0x10006, true, {}}};
    // Terminal-only mode changes nothing here; a second opening rebuilds, not appends.
    for (bool terminalOnly : {false, true}) {
        if (terminalOnly)
            ui().connectTypeTerminal->trigger();
        for (int opening = 0; opening < 2; ++opening) {
            openApplicationMenu();
            QCOMPARE(entriesOf(ui().menuConnectQuarn), boards);
            QCOMPARE(entriesOf(ui().menuConnectUart), channels);
            // entriesOf() drops headings, so this one is checked separately.
            QCOMPARE(headingText(ui().menuConnectQuarn->actions().first()),
                     QStringLiteral("#Available Boards:"));
        }
    }
}

// openApplicationMenu() calls the menu directly; this test goes through the button, to see that
// the lists are already filled when a user gets to look at them.
void TestConnect::applicationMenuFilledBeforeShown()
{
    QList<Entry> shown;
    // Queued before the click so that it runs as soon as events are handled, even if the click
    // does not return while the menu is open. A failed check in here leaves only the lambda; the
    // wait for one entry below then fails as well.
    QTimer::singleShot(0, this, [&] {
        QVERIFY(ui().menuButtonBig->isVisible());
        shown = entriesOf(ui().menuConnectQuarn);
        ui().menuButtonBig->close();
    });
    QTest::mouseClick(ui().buttonBig, Qt::LeftButton);
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.first().tag, 0);
}

void TestConnect::dropdownLists_data()
{
    QTest::addColumn<bool>("terminalOnly");
    QTest::addColumn<QList<Entry>>("expected");

    // The sub-list names the board's channels for information only, hence each is disabled.
    const QStringList boardProperties = {
        QStringLiteral("#Board Properties"), QStringLiteral("Quarn Board A (QB0001A) (off)"),
        QStringLiteral("Quarn Board B (QB0001B) (off)"), QStringLiteral("Quarn Board C (QB0001C) (off)"),
        QStringLiteral("Quarn Board D (QB0001D) (off)")};
    // The dual and single chips are missing in this mode. The caption names only the first serial
    // number, unlike the board entry of the application menu.
    QTest::newRow("board mode: boards only")
        << false << QList<Entry>{{QStringLiteral("Quarn Board A (QB0001A)"), 0, true, boardProperties}};

    // The tag is the plain device index, without the 0x10000 used in the UART list. The sub-list
    // holds one disabled row with the model name.
    const auto device = [](const char* caption, int index, const char* model) {
        return Entry{QString::fromLatin1(caption),
                     index,
                     true,
                     {QStringLiteral("#Device Properties"), QString::fromLatin1(model) + " (off)"}};
    };
    QTest::newRow("terminal only: every channel")
        << true << QList<Entry>{device("Quarn Board A (QB0001A)", 0, "QL-4700"),
                                device("Quarn Board B (QB0001B)", 1, "QL-4700"),
                                device("Quarn Board C (QB0001C)", 2, "QL-4700"),
                                device("Quarn Board D (QB0001D)", 3, "QL-4700"),
                                device("QL-2600 A (QD0001A)", 4, "QL-2600"),
                                device("QL-2600 B (QD0001B)", 5, "QL-2600"),
                                device("QL-1500 (QS0001)", 6, "QL-1500")};
}

void TestConnect::dropdownLists()
{
    QFETCH(bool, terminalOnly);
    QFETCH(QList<Entry>, expected);

    if (terminalOnly)
        ui().connectTypeTerminal->trigger();
    // The second round shows that opening again rebuilds the list; entries that were merely
    // appended would appear twice.
    for (int opening = 0; opening < 2; ++opening) {
        ui().buttonConnect->click();
        QCOMPARE(entriesOf(ui().dropdownConnectMenu), expected);
        // The Cancel row stays last, after the entries.
        QCOMPARE(ui().dropdownConnectMenu->actions().last(), ui().dropdownConnectButtons);
        ui().dropdownConnectCancel->click();
        QVERIFY(!ui().dropdownConnectMenu->isVisible());
    }
}

void TestConnect::dropdownOpensOverButtonWithoutBlocking()
{
    // The click lands at (4, 4), yet the menu is expected at the button's own corner, so its place
    // must not depend on the pointer.
    QTest::mouseClick(ui().buttonConnect, Qt::LeftButton, {}, QPoint(4, 4));
    // Reaching this line at all shows the click returned with the menu still open.
    QVERIFY(ui().dropdownConnectMenu->isVisible());
    QCOMPARE(ui().dropdownConnectMenu->pos(), ui().buttonConnect->mapToGlobal(QPoint(0, 0)));
    QCOMPARE(runTimeEntries(ui().dropdownConnectMenu).size(), 1);
    // An open popup takes mouse and keyboard input, so it is closed before the test ends.
    ui().dropdownConnectMenu->close();
}

void TestConnect::connectTypeMarks()
{
    const QList<QWidget*> boardControls = {ui().buttonAssertReset, ui().buttonAssertProg,
                                           ui().buttonEnableSPY, ui().buttonEnableUART};
    // Each mode is chosen twice in a row, because triggering a checkable action again would
    // normally clear its mark. The mark must stay, and the mode and the board controls must follow
    // it.
    for (QAction* chosen : {ui().connectTypeTerminal, ui().connectTypeTerminal, ui().connectTypeBoard,
                            ui().connectTypeBoard}) {
        chosen->trigger();
        const bool terminalOnly = chosen == ui().connectTypeTerminal;
        QCOMPARE(ui().connectTypeTerminal->isChecked(), terminalOnly);
        QCOMPARE(ui().connectTypeBoard->isChecked(), !terminalOnly);
        QCOMPARE(form->terminalOnly, terminalOnly ? 1 : 0);
        for (QWidget* control : boardControls)
            QCOMPARE(control->isEnabled(), !terminalOnly);
    }
}

void TestConnect::connectBoard()
{
    // Entry 0 stands for the whole board: the terminal opens on channel A, index 0, and the
    // control channel on D, index 3.
    connectFromApplicationMenu(ui().menuConnectQuarn, 0);

    QCOMPARE(form->terminalOnly, 0);
    // No device has index 99, so the comparisons below also show that GetOpenIndex() wrote a
    // value.
    std::uint32_t index = 99;
    QCOMPARE(form->uartTerminal.GetOpenIndex(index), 1);
    QCOMPARE(index, 0u);
    QCOMPARE(form->uartBoard.GetOpenIndex(index), 1);
    QCOMPARE(index, 3u);
    QVERIFY(form->inThread && form->outThread);
    // The title and the pager caption take the entry's name without the serial number.
    QCOMPARE(form->windowTitle(), QStringLiteral("Quarn Board A"));
    QCOMPARE(ui().tbPager->caption(), QStringLiteral("Quarn Board A"));
    QVERIFY(ui().buttonConnect->isHidden());
    QVERIFY(!ui().buttonDisconnect->isHidden());
    QVERIFY(ui().buttonEnableUART->isEnabled() && ui().buttonEnableSPY->isEnabled());
    QVERIFY(ui().buttonAssertReset->isEnabled() && ui().buttonAssertProg->isEnabled());
    QCOMPARE(ui().statusPanels[1]->text(), QStringLiteral("Quarn Board A (QB0001A)"));
    QCOMPARE(ui().statusPanels[3]->text(), QStringLiteral("Quarn Board D (QB0001D)"));
    QCOMPARE(form->localEcho, 1);
    // Typing must reach the terminal without a click into it first.
    QCOMPARE(QApplication::focusWidget(), ui().memoText);

    // The firmware reports what the channel was set to, and the control byte taken in bit-bang mode.
    typeLine(QStringLiteral("status"));
    // The reply comes back through the worker threads, so it has to be waited for.
    QTRY_VERIFY(ui().memoText->text().contains(kStartStatus));
    // Still connected after many ticks: the timer leaves an open connection alone.
    QTest::qWait(50);
    QVERIFY(form->uartTerminal.IsOpen());
}

void TestConnect::connectWhileConnected()
{
    connectFromApplicationMenu(ui().menuConnectQuarn, 0);
    // A QPointer turns null when its object is destroyed, which shows below that the old workers
    // are really gone and not just replaced.
    const QPointer<TInThread> oldIn = form->inThread;
    const QPointer<TOutThread> oldOut = form->outThread;
    QVERIFY(oldIn && oldOut);

    // Connecting again without a disconnect must first let go of both board channels and both
    // workers.
    connectFromApplicationMenu(ui().menuConnectUart, 0x10004);
    std::uint32_t index = 99;
    QCOMPARE(form->uartTerminal.GetOpenIndex(index), 1);
    QCOMPARE(index, 4u);
    QVERIFY(!form->uartBoard.IsOpen());
    QVERIFY(form->inThread && form->inThread != oldIn);
    QVERIFY(form->outThread && form->outThread != oldOut);
    // The old threads may be destroyed a little after the connect returns, hence the wait.
    QTRY_VERIFY(oldIn.isNull() && oldOut.isNull());
    QCOMPARE(form->windowTitle(), QStringLiteral("QL-2600 A"));

    // The board's channels were let go: another owner can open them.
    CUart other;
    QCOMPARE(other.EnumerateDevices(), std::uint32_t(kDeviceCount));
    // Channels 0 and 3 are the two the board connection held.
    QCOMPARE(other.OpenDevice(0), ZU_STATUS(0));
    QCOMPARE(other.CloseDevice(), ZU_STATUS(0));
    QCOMPARE(other.OpenDevice(3), ZU_STATUS(0));
    QCOMPARE(other.CloseDevice(), ZU_STATUS(0));

    // The new pair works: the dual chip's channel loops back what is typed, next to the echo.
    ui().memoText->clear();
    // Three characters typed give three echoed and three looped back. With a single repeated
    // letter the result is "oooooo" however the two streams interleave.
    QTest::keyClicks(ui().memoText, QStringLiteral("ooo"));
    QTRY_COMPARE(ui().memoText->text(), QStringLiteral("oooooo"));
}

void TestConnect::connectUartOnBoardChannel()
{
    // Takes channel A from the UART list, so it is opened alone as a plain terminal even though it
    // belongs to a board.
    connectFromApplicationMenu(ui().menuConnectUart, 0x10000);

    QCOMPARE(form->terminalOnly, 1);
    std::uint32_t index = 99;
    QCOMPARE(form->uartTerminal.GetOpenIndex(index), 1);
    QCOMPARE(index, 0u);
    QVERIFY(!form->uartBoard.IsOpen());
    // A braced list in a range-based for needs one element type, hence the casts.
    for (QWidget* control :
         {static_cast<QWidget*>(ui().buttonAssertReset), static_cast<QWidget*>(ui().buttonAssertProg),
          static_cast<QWidget*>(ui().buttonEnableSPY), static_cast<QWidget*>(ui().buttonEnableUART)})
        QVERIFY(!control->isEnabled());
    QCOMPARE(ui().statusPanels[3]->text(), QStringLiteral("disconnected"));
    // The popup's marks are left alone; only the mode changed.
    QVERIFY(ui().connectTypeBoard->isChecked());

    typeLine(QStringLiteral("status"));
    // With the control channel closed the firmware has received no control byte.
    QTRY_VERIFY(ui().memoText->text().contains(QStringLiteral("ctl=--")));
}

void TestConnect::dropdownConnectsByClick()
{
    ui().buttonConnect->click();
    QMenu* menu = ui().dropdownConnectMenu;
    QAction* board = entryTagged(menu, 0);
    QVERIFY(board);
    // The board entry has a sub-menu, and a plain QMenu would only open that on a click. Here the
    // click must connect and close the menu.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(board).center());

    QVERIFY(!menu->isVisible());
    std::uint32_t index = 99;
    QCOMPARE(form->uartTerminal.GetOpenIndex(index), 1);
    QCOMPARE(index, 0u);
    QCOMPARE(form->uartBoard.GetOpenIndex(index), 1);
    QCOMPARE(index, 3u);
    QVERIFY(ui().buttonConnect->isHidden());
    typeLine(QStringLiteral("status"));
    QTRY_VERIFY(ui().memoText->text().contains(kStartStatus));

    // In terminal-only mode the drop-down opens the chosen channel alone and leaves the board
    // controls as they were.
    ui().connectTypeTerminal->trigger();
    // The button is hidden while connected, but click() works on a hidden button as long as it is
    // enabled.
    ui().buttonConnect->click();
    QAction* single = entryTagged(menu, 6);
    QVERIFY(single);
    // This connect goes through the keyboard, the one above through the mouse.
    menu->setActiveAction(single);
    QTest::keyClick(menu, Qt::Key_Return);
    QVERIFY(!menu->isVisible());
    QCOMPARE(form->uartTerminal.GetOpenIndex(index), 1);
    QCOMPARE(index, 6u);
    QVERIFY(!form->uartBoard.IsOpen());
    // Disabled by the choice of mode above, not by the connect.
    QVERIFY(!ui().buttonEnableUART->isEnabled());
}

void TestConnect::boardWithoutControlChannel()
{
    const QList<QWidget*> boardControls = {ui().buttonAssertReset, ui().buttonAssertProg,
                                           ui().buttonEnableSPY, ui().buttonEnableUART};
    CUart holder;
    QCOMPARE(holder.EnumerateDevices(), std::uint32_t(kDeviceCount));
    // With channel D in other hands, the window can open the board's terminal channel but not its
    // control channel. It stays held through both connects below.
    QCOMPARE(holder.OpenDevice(3), ZU_STATUS(0));

    // Served as a plain terminal; the application menu disabled the board controls.
    connectFromApplicationMenu(ui().menuConnectQuarn, 0);
    QVERIFY(form->uartTerminal.IsOpen());
    QVERIFY(!form->uartBoard.IsOpen());
    QCOMPARE(ui().statusPanels[3]->text(), QStringLiteral("disconnected"));
    for (QWidget* control : boardControls)
        QVERIFY(!control->isEnabled());

    // The drop-down leaves the controls as they were, and a click on them writes nothing.
    ui().connectTypeBoard->trigger();
    ui().buttonConnect->click();
    QAction* board = entryTagged(ui().dropdownConnectMenu, 0);
    QVERIFY(board);
    board->trigger();
    QVERIFY(form->uartTerminal.IsOpen());
    QVERIFY(!form->uartBoard.IsOpen());
    for (QWidget* control : boardControls)
        QVERIFY(control->isEnabled());
    // The button is enabled although there is no channel to write to. The "ctl=--" below shows
    // that the click sent nothing.
    ui().buttonAssertReset->click();
    typeLine(QStringLiteral("status"));
    QTRY_VERIFY(ui().memoText->text().contains(QStringLiteral("ctl=--")));
    QCOMPARE(holder.CloseDevice(), ZU_STATUS(0));
}

void TestConnect::releasingResetAnnouncesBoard()
{
    connectFromApplicationMenu(ui().menuConnectQuarn, 0);
    // The first control byte already releases RESET.
    QTRY_COMPARE(ui().memoText->text().count(kBoardReady), 1);
    ui().buttonAssertReset->click();
    // The first click asserts RESET and this one releases it, so the pair adds exactly one
    // announcement.
    ui().buttonAssertReset->click();
    QTRY_COMPARE(ui().memoText->text().count(kBoardReady), 2);
}

void TestConnect::escapeOnWindowOnly()
{
    connectFromApplicationMenu(ui().menuConnectQuarn, 0);

    // In the terminal, Escape must not end the connection.
    QTest::keyClick(ui().memoText, Qt::Key_Escape);
    QVERIFY(form->uartTerminal.IsOpen());
    QVERIFY(ui().buttonConnect->isHidden());

    // Nor on a control that lets the key go by.
    ui().buttonAssertRTS->setFocus();
    QTest::keyClick(ui().buttonAssertRTS, Qt::Key_Escape);
    QVERIFY(form->uartTerminal.IsOpen());

    // With no focused child, the key below goes to the window itself, the one place where it
    // disconnects.
    QApplication::focusWidget()->clearFocus();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    expectDisconnected();
    // The disconnect also hands the keyboard back to the terminal.
    QCOMPARE(QApplication::focusWidget(), ui().memoText);
}

void TestConnect::disconnectKeepsTitle()
{
    connectFromApplicationMenu(ui().menuConnectUart, 0x10006);
    QCOMPARE(form->windowTitle(), QStringLiteral("QL-1500"));

    QTest::mouseClick(ui().buttonDisconnect, Qt::LeftButton);
    expectDisconnected();
    // The title, the caption and the mode keep describing the last device; only the channels, the
    // buttons and the panels go back.
    QCOMPARE(form->windowTitle(), QStringLiteral("QL-1500"));
    QCOMPARE(ui().tbPager->caption(), QStringLiteral("QL-1500"));
    QCOMPARE(form->terminalOnly, 1);
}

void TestConnect::badBaudLeavesHalfConnect()
{
    // Accepted while disconnected; only the connect converts it.
    ui().cbUartBaud->setCurrentText(QStringLiteral("fast"));
    // A resting timer shows no less than a running one would.
    QTRY_VERIFY(!ui().Timer1->isActive());
    openApplicationMenu();
    QAction* board = entryTagged(ui().menuConnectQuarn, 0);
    QVERIFY(board);
    // Has to exist before the queued trigger runs, since the box it closes would otherwise hold up
    // the test.
    MessageBoxCloser closer;
    // Delivered as an event, so the failure reaches the application's error box as a user's
    // click would.
    QMetaObject::invokeMethod(board, &QAction::trigger, Qt::QueuedConnection);
    QTRY_COMPARE(closer.text, QStringLiteral("''fast'' is not a valid integer value."));

    QVERIFY(form->uartTerminal.IsOpen());
    QVERIFY(!form->uartBoard.IsOpen());
    QVERIFY(!form->inThread && !form->outThread);
    // The window still offers Connect and not Disconnect, although a device is open.
    QVERIFY(!ui().buttonConnect->isHidden());
    QVERIFY(ui().buttonDisconnect->isHidden());
    // The title does not take the name "Quarn Board A", because the connect ended before that
    // step.
    QCOMPARE(form->windowTitle(), QStringLiteral("Quarn Board"));
    // The held-open device is named by the next ticks.
    QTRY_COMPARE(ui().statusPanels[1]->text(), QStringLiteral("Quarn Board A (QB0001A)"));
    // Nothing is sent without workers, and the timer leaves the open channel alone.
    typeLine(QStringLiteral("status"));
    QTest::qWait(100);
    QVERIFY(form->uartTerminal.IsOpen());
    QVERIFY(!ui().memoText->text().contains(QStringLiteral("baud=")));

    // The menu entry must release the half-open channel even while the disconnect button is
    // hidden.
    ui().menuDisconnect->trigger();
    expectDisconnected();
}

void TestConnect::typedBaudStaysInTheField()
{
    connectFromApplicationMenu(ui().menuConnectQuarn, 0);
    // The keyboard belongs to the window again once the application menu has gone.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The start message has to arrive before the text is cleared, or it could come in later and
    // spoil the comparison with an empty text.
    QTRY_VERIFY(ui().memoText->text().contains(kBoardReady));
    ui().memoText->clear();
    QLineEdit* field = ui().cbUartBaud->lineEdit();
    ui().cbUartBaud->setFocus();
    field->selectAll();

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("57600"));
    // The focus must stay in the field during typing and move to the terminal only with Return.
    QVERIFY(ui().cbUartBaud->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    // Nothing typed reached the terminal: no echo, and the firmware sees the status command alone.
    QCOMPARE(QApplication::focusWidget(), ui().memoText);
    QCOMPARE(ui().memoText->text(), QString());
    typeLine(QStringLiteral("status"));
    // The space after the number makes the match exact, so that 576000 would not pass.
    QTRY_VERIFY(ui().memoText->text().contains(QStringLiteral("baud=57600 ")));
    QVERIFY(!ui().memoText->text().contains(QStringLiteral("?")));

    // Picking a list entry gives the keyboard back as well.
    ui().cbUartBaud->setFocus();
    ui().cbUartBaud->showPopup();
    QAbstractItemView* list = ui().cbUartBaud->view();
    QTRY_VERIFY(list->isVisible());
    // Row 9 is the 115200 entry, as the check of the current text confirms.
    list->setCurrentIndex(list->model()->index(9, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(ui().cbUartBaud->currentText(), QStringLiteral("115200"));
    QTRY_COMPARE(QApplication::focusWidget(), ui().memoText);
    // Clears the earlier status reply, so the match below can only come from the new one.
    ui().memoText->clear();
    typeLine(QStringLiteral("status"));
    QTRY_VERIFY(ui().memoText->text().contains(QStringLiteral("baud=115200 ")));
}

void TestConnect::unplugDisconnectsOnLaterTick()
{
    connectFromApplicationMenu(ui().menuConnectQuarn, 0);
    // The firmware drops the device on this command. The window learns of it only by noticing the
    // loss on a timer tick, hence the wait.
    typeLine(QStringLiteral("unplug 1"));
    QTRY_VERIFY(!ui().buttonConnect->isHidden());
    // Checked without a further wait: once the connect button is back, the rest must already have
    // changed with it. The device is listed again later, which init() waits for.
    expectDisconnected();
}

// An idle window must not wake the processor a hundred times a second, yet nothing the ticks
// would show may be missed.
void TestConnect::timerRestsUntilSomethingChanges()
{
    QTimer* timer = ui().Timer1;
    QTRY_VERIFY(!timer->isActive());
    QCOMPARE(ui().statusPanels[4]->text(), QStringLiteral("No File"));

    connectFromApplicationMenu(ui().menuConnectQuarn, 0);
    // Connecting must wake the resting timer at once, with no tick in between.
    QVERIFY(timer->isActive());
    QTRY_VERIFY(ui().memoText->text().contains(kBoardReady));
    // An open connection alone does not keep the timer running once its output has settled.
    QTRY_VERIFY(!timer->isActive());

    // An open file's panel is kept current, so the ticks go on until it is closed.
    QTemporaryDir directory;
    // Stands in for the file dialog, which would otherwise wait for a user. The folder is captured
    // by reference and has to exist for as long as the log is in use.
    form->chooseFile = [&](const FileDialogDefinition&) {
        return directory.filePath(QStringLiteral("log.txt"));
    };
    ui().tbPager->setPageReachable(ui().pageNextRelease, true);
    // A disabled button ignores click(), so the page and the button are made available first.
    ui().buttonLog->setEnabled(true);
    ui().buttonLog->click();
    QTRY_COMPARE(ui().statusPanels[4]->text(), QStringLiteral("Logging (0 bytes):"));
    // Nothing is logged in this time and the panel stays at 0 bytes, yet the timer must go on.
    QTest::qWait(200);
    QVERIFY(timer->isActive());
    // A second click on the same button ends the logging and closes the file.
    ui().buttonLog->click();
    QTRY_COMPARE(ui().statusPanels[4]->text(), QStringLiteral("No File"));
    QTRY_VERIFY(!timer->isActive());

    // Typing refreshes nothing; the lost board is noticed all the same.
    typeLine(QStringLiteral("unplug 1"));
    QTRY_VERIFY(!ui().buttonConnect->isHidden());
    expectDisconnected();
}

// The tests run under QuarnApplication because badBaudLeavesHalfConnect() relies on its error box.
WINDOW_TEST_MAIN(QuarnApplication, TestConnect)

#include "tst_connect.moc"
