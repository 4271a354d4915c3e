// SPDX-License-Identifier: MIT
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "QuarnApplication.h"
#include "Quarnthread.h"
#include "TerminalView.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>
#include <memory>

// Runs the real window against two simulated boards and a single chip: entries 0 to 3 are the
// first board's channels, 4 to 7 the second board's, 8 the single chip. The firmware's "unplug"
// takes a board away for that many seconds.
namespace {

constexpr int kDeviceCount = 9;
const QString kSingleChip = QStringLiteral("QL-1500 (QS0001)");
const QString kFirstBoard = QStringLiteral("Quarn Board A (QB0001A)");
const QString kSecondBoard = QStringLiteral("Quarn Board 2 A (QB0002A)");
const QString kStatusAt19200 =
    QStringLiteral("baud=19200 data=8 parity=none stop=1 flow=rtscts rts=1 dtr=1");

QAction* entryTagged(const QMenu* menu, int tag)
{
    for (QAction* action : menu->actions()) {
        if (!qobject_cast<QWidgetAction*>(action) && action->data().toInt() == tag)
            return action;
    }
    return nullptr;
}

QAction* entryCaptioned(const QMenu* menu, const QString& caption)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

bool allListed()
{
    CUart probe;
    return probe.EnumerateDevices() == kDeviceCount;
}

} // namespace

class TestReconnect : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void itemOffAtStart();
    void reconnectsWithCurrentSettings_data();
    void reconnectsWithCurrentSettings();
    void itemOffLeavesLostDevice();
    void userEndsWaiting_data();
    void userEndsWaiting();
    void reconnectsToTheBoardItLost();
    void openMenuConnectsTheDeviceItNames_data();
    void openMenuConnectsTheDeviceItNames();

private:
    FormquarnUi& ui() { return *form->ui; }
    void openApplicationMenu();
    void connectBy(bool fromApplicationMenu, bool terminalOnly, std::uint32_t index);
    void typeLine(const QString& line);
    void expectConnectedTo(std::uint32_t index, const QString& caption);
    void unplugAndExpectWaiting(int seconds, const QString& caption);
    // Waits until the board is listed again and the window had time for a few looks.
    void waitPastReturn();

    std::unique_ptr<TForm1> form;
};

void TestReconnect::init()
{
    // An unplugged board of an earlier test must be back, so every test sees all devices.
    QTRY_VERIFY_WITH_TIMEOUT(allListed(), 5000);
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestReconnect::cleanup()
{
    form->close();
    QVERIFY(!form->uartTerminal.IsOpen());
    QVERIFY(!ui().timerReconnect->isActive());
    form.reset();
}

void TestReconnect::connectBy(bool fromApplicationMenu, bool terminalOnly, std::uint32_t index)
{
    if (fromApplicationMenu) {
        openApplicationMenu();
        QMenu* subMenu = terminalOnly ? ui().menuConnectUart : ui().menuConnectQuarn;
        QAction* entry = entryTagged(subMenu, int(index) | (terminalOnly ? 0x10000 : 0));
        QVERIFY(entry);
        entry->trigger();
    } else {
        (terminalOnly ? ui().connectTypeTerminal : ui().connectTypeBoard)->trigger();
        ui().buttonConnect->click();
        QAction* entry = entryTagged(ui().dropdownConnectMenu, int(index));
        QVERIFY(entry);
        entry->trigger();
    }
}

void TestReconnect::openApplicationMenu()
{
    ui().menuButtonBig->popup(QPoint(0, 0));
    ui().menuButtonBig->hide();
}

void TestReconnect::typeLine(const QString& line)
{
    QTest::keyClicks(ui().memoText, line);
    QTest::keyClick(ui().memoText, Qt::Key_Return);
}

void TestReconnect::expectConnectedTo(std::uint32_t index, const QString& caption)
{
    std::uint32_t opened = 99;
    QCOMPARE(form->uartTerminal.GetOpenIndex(opened), 1);
    QCOMPARE(opened, index);
    QVERIFY(ui().buttonConnect->isHidden());
    QCOMPARE(ui().statusPanels[1]->text(), caption);
    QVERIFY(!ui().timerReconnect->isActive());
}

void TestReconnect::unplugAndExpectWaiting(int seconds, const QString& caption)
{
    typeLine(QStringLiteral("unplug %1").arg(seconds));
    // The lost-device path runs as without the item: workers stopped, channels closed,
    // disconnected state shown.
    QTRY_VERIFY(!ui().buttonConnect->isHidden());
    QVERIFY(ui().buttonDisconnect->isHidden());
    QVERIFY(!form->uartTerminal.IsOpen() && !form->uartBoard.IsOpen());
    QVERIFY(!form->inThread && !form->outThread);
    QCOMPARE(ui().statusPanels[1]->text(), QStringLiteral("waiting for ") + caption);
    QCOMPARE(ui().statusPanels[3]->text(), QStringLiteral("disconnected"));
    QVERIFY(ui().timerReconnect->isActive());
}

void TestReconnect::waitPastReturn()
{
    QTRY_VERIFY_WITH_TIMEOUT(allListed(), 5000);
    QTest::qWait(1200);
}

void TestReconnect::itemOffAtStart()
{
    // Below the two connect types and a separator.
    QCOMPARE(ui().popupConnectType->actions().value(3), ui().connectTypeReconnect);
    QVERIFY(ui().connectTypeReconnect->isCheckable());
    QVERIFY(!ui().connectTypeReconnect->isChecked());
    // Looking for a device costs at most two listings a second, and none while not waiting.
    QVERIFY(ui().timerReconnect->interval() >= 500);
    QVERIFY(!ui().timerReconnect->isActive());

    ui().connectTypeReconnect->trigger();
    QVERIFY(ui().connectTypeReconnect->isChecked());
    ui().connectTypeReconnect->trigger();
    QVERIFY(!ui().connectTypeReconnect->isChecked());
}

void TestReconnect::reconnectsWithCurrentSettings_data()
{
    QTest::addColumn<bool>("fromApplicationMenu");
    QTest::addColumn<bool>("terminalOnly");
    QTest::newRow("board, application menu") << true << false;
    QTest::newRow("board, drop-down") << false << false;
    QTest::newRow("terminal only, application menu") << true << true;
    QTest::newRow("terminal only, drop-down") << false << true;
}

void TestReconnect::reconnectsWithCurrentSettings()
{
    QFETCH(bool, fromApplicationMenu);
    QFETCH(bool, terminalOnly);

    ui().connectTypeReconnect->trigger();
    connectBy(fromApplicationMenu, terminalOnly, 0);
    expectConnectedTo(0, kFirstBoard);
    QVERIFY(!ui().timerReconnect->isActive());

    QElapsedTimer sinceUnplug;
    sinceUnplug.start();
    unplugAndExpectWaiting(2, kFirstBoard);
    // Settings changed while waiting are the ones the device gets back.
    ui().cbUartBaud->setCurrentText(QStringLiteral("19200"));
    if (!terminalOnly)
        ui().buttonEnableSPY->click();

    QTRY_VERIFY_WITH_TIMEOUT(form->uartTerminal.IsOpen(), 5000);
    // The board is away for 2 s and is looked for twice a second.
    QVERIFY2(sinceUnplug.elapsed() < 3000, qPrintable(QString::number(sinceUnplug.elapsed())));
    expectConnectedTo(0, kFirstBoard);
    QCOMPARE(form->terminalOnly, terminalOnly ? 1 : 0);
    // The mode it connected in is the one the connect-type popup shows, whatever it showed before.
    QCOMPARE(ui().connectTypeBoard->isChecked(), !terminalOnly);
    QCOMPARE(ui().connectTypeTerminal->isChecked(), terminalOnly);
    QVERIFY(form->inThread && form->outThread);
    QCOMPARE(ui().statusPanels[3]->text(),
             terminalOnly ? QStringLiteral("disconnected") : QStringLiteral("Quarn Board D (QB0001D)"));

    ui().memoText->clear();
    typeLine(QStringLiteral("status"));
    const QString control = terminalOnly ? QStringLiteral(" ctl=--") : QStringLiteral(" ctl=07");
    QTRY_VERIFY(ui().memoText->text().contains(kStatusAt19200 + control));
    if (terminalOnly)
        return;
    // The board widgets drive the reopened control channel.
    ui().buttonEnableUART->click();
    ui().memoText->clear();
    typeLine(QStringLiteral("status"));
    QTRY_VERIFY(ui().memoText->text().contains(kStatusAt19200 + QStringLiteral(" ctl=06")));
}

void TestReconnect::itemOffLeavesLostDevice()
{
    connectBy(true, false, 0);
    typeLine(QStringLiteral("unplug 2"));
    QTRY_VERIFY(!ui().buttonConnect->isHidden());
    QCOMPARE(ui().statusPanels[1]->text(), QStringLiteral("disconnected"));
    QVERIFY(!ui().timerReconnect->isActive());
    waitPastReturn();
    QVERIFY(!form->uartTerminal.IsOpen());
    QCOMPARE(ui().statusPanels[1]->text(), QStringLiteral("disconnected"));
}

void TestReconnect::userEndsWaiting_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("disconnect entry") << "disconnect";
    QTest::newRow("Esc on the window") << "escape";
    QTest::newRow("item turned off") << "off";
    QTest::newRow("settings file turning it off") << "file";
    QTest::newRow("connect to another device") << "connect";
}

void TestReconnect::userEndsWaiting()
{
    QFETCH(QString, action);

    ui().connectTypeReconnect->trigger();
    connectBy(true, false, 0);
    unplugAndExpectWaiting(1, kFirstBoard);

    if (action == "disconnect") {
        ui().menuDisconnect->trigger();
    } else if (action == "escape") {
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        QTest::keyClick(form.get(), Qt::Key_Escape);
    } else if (action == "off") {
        ui().connectTypeReconnect->trigger();
    } else if (action == "file") {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("<QUARNSettings1><Reconnect>off</Reconnect></QUARNSettings1>");
        file.close();
        form->LoadSettingsFile(file.fileName());
        QVERIFY(!ui().connectTypeReconnect->isChecked());
    } else {
        openApplicationMenu();
        QAction* single = entryCaptioned(ui().menuConnectUart, kSingleChip);
        QVERIFY(single);
        single->trigger();
    }
    QVERIFY(!ui().timerReconnect->isActive());
    const bool connected = action == "connect";
    const QString terminalPanel = connected ? kSingleChip : QStringLiteral("disconnected");
    QCOMPARE(ui().statusPanels[1]->text(), terminalPanel);

    waitPastReturn();
    QCOMPARE(bool(form->uartTerminal.IsOpen()), connected);
    QCOMPARE(ui().statusPanels[1]->text(), terminalPanel);
    QVERIFY(!ui().timerReconnect->isActive());
}

void TestReconnect::reconnectsToTheBoardItLost()
{
    ui().connectTypeReconnect->trigger();
    connectBy(false, false, 4);
    expectConnectedTo(4, kSecondBoard);

    // While it is away the first board is listed first, in its place.
    unplugAndExpectWaiting(2, kSecondBoard);
    QTRY_VERIFY_WITH_TIMEOUT(form->uartTerminal.IsOpen(), 5000);
    expectConnectedTo(4, kSecondBoard);
    std::uint32_t control = 99;
    QCOMPARE(form->uartBoard.GetOpenIndex(control), 1);
    QCOMPARE(control, 7u);
}

void TestReconnect::openMenuConnectsTheDeviceItNames_data()
{
    QTest::addColumn<bool>("fromApplicationMenu");
    QTest::newRow("drop-down") << false;
    QTest::newRow("application menu") << true;
}

// The menu is filled while the first board is away, so the second board is listed first; the
// reconnect then lists the first board again in front of it while the menu is still open.
void TestReconnect::openMenuConnectsTheDeviceItNames()
{
    QFETCH(bool, fromApplicationMenu);
    ui().connectTypeReconnect->trigger();
    connectBy(false, false, 0);
    unplugAndExpectWaiting(3, kFirstBoard);
    QAction* secondBoard = nullptr;
    if (fromApplicationMenu) {
        openApplicationMenu();
        secondBoard = entryCaptioned(ui().menuConnectQuarn,
                                     QStringLiteral("Quarn Board 2 A (QB0002A,QB0002B,QB0002C,QB0002D)"));
    } else {
        ui().buttonConnect->click();
        secondBoard = entryCaptioned(ui().dropdownConnectMenu, kSecondBoard);
    }
    QVERIFY(secondBoard);
    QCOMPARE(secondBoard->data().toInt(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(form->uartTerminal.IsOpen(), 6000);
    expectConnectedTo(0, kFirstBoard);

    // The user's connect ends the reconnected one, as any connect ends the one before.
    secondBoard->trigger();
    expectConnectedTo(4, kSecondBoard);
    std::uint32_t control = 99;
    QCOMPARE(form->uartBoard.GetOpenIndex(control), 1);
    QCOMPARE(control, 7u);
    // The second board's own firmware answers, and its lines got the control byte.
    ui().memoText->clear();
    typeLine(QStringLiteral("status"));
    QTRY_VERIFY(ui().memoText->text().contains(QStringLiteral("baud=9600 ")));
    QVERIFY(ui().memoText->text().contains(QStringLiteral(" ctl=06")));
}

WINDOW_TEST_MAIN(QuarnApplication, TestReconnect)

#include "tst_reconnect.moc"
