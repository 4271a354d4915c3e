// SPDX-License-Identifier: MIT
// The line signals seen through the recording driver library: which calls reach it and when, and
// what a device that goes away leaves on the screen.
#include "FakeLibrary.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "LineIndicator.h"
#include "LineWatch.h"
#include "QuarnApplication.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

namespace {

const QStringList kLines = {QStringLiteral("CTS"), QStringLiteral("DSR"), QStringLiteral("RI"),
                            QStringLiteral("CD")};
// Calls are recorded as text and compared whole, so this must match the recorder's spelling
// exactly.
const std::string kLook = "ZU_GetModemStatus(H)";

} // namespace

class TestLineSignalsCalls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void callsOnlyWhileOpen();
    void breakReleasedBeforeClose();
    void lostDeviceGreysOut();

private:
    FormquarnUi& ui() { return *form->ui; }
    LineIndicator* indicator(const QString& line) const;
    void connectSingle();
    std::vector<std::string> takeCalls() { return driver->takeCalls(); }

    // Declared before the form and therefore destroyed after it, so the library outlasts the
    // window that calls it. The driver pointer is borrowed from it.
    FakeLibrary library{FAKE_LIBRARY};
    FakeDriver* driver = nullptr;
    const ZU_DEVICE_INFO single = makeDevice(ZU_TYPE_QL1500, 0x21, "S1", "Single");
    std::unique_ptr<TForm1> form;
};

void TestLineSignalsCalls::initTestCase()
{
    driver = library.driver();
    QVERIFY(driver);
}

void TestLineSignalsCalls::init()
{
    driver->reset();
    {
        // The driver's fields are shared with the window's threads, so tests change them under its
        // mutex. The device is listed before the window is built.
        std::lock_guard<std::mutex> lock(driver->mutex);
        driver->devices = {single};
    }
    form = std::make_unique<TForm1>();
}

void TestLineSignalsCalls::cleanup()
{
    form->close();
    form.reset();
}

LineIndicator* TestLineSignalsCalls::indicator(const QString& line) const
{
    return form->findChild<LineIndicator*>(QStringLiteral("indicator") + line);
}

// Taking the first entry is enough because init() lists a single device.
void TestLineSignalsCalls::connectSingle()
{
    ui().connectTypeTerminal->trigger();
    ui().buttonConnect->click();
    QAction* entry = ui().dropdownConnectMenu->actions().first();
    entry->trigger();
    QVERIFY(form->uartTerminal.IsOpen());
}

void TestLineSignalsCalls::callsOnlyWhileOpen()
{
    {
        std::lock_guard<std::mutex> lock(driver->mutex);
        driver->modemLines = ZU_MODEM_DSR | ZU_MODEM_CD;
    }
    // Nothing looks at the lines of a closed channel.
    QTest::qWait(int(2 * LineWatch::kLookInterval.count()));
    connectSingle();
    QTRY_VERIFY(indicator(QStringLiteral("CD"))->isChecked());
    // Needs no wait of its own: one look reads the lines together, so DSR is up to date once CD
    // is.
    QVERIFY(indicator(QStringLiteral("DSR"))->isChecked());
    QVERIFY(!indicator(QStringLiteral("CTS"))->isChecked() && !indicator(QStringLiteral("RI"))->isChecked());
    {
        std::lock_guard<std::mutex> lock(driver->mutex);
        driver->modemLines = ZU_MODEM_CTS;
    }
    QTRY_VERIFY(indicator(QStringLiteral("CTS"))->isChecked());
    QVERIFY(!indicator(QStringLiteral("CD"))->isChecked());
    ui().buttonDisconnect->click();
    // Gives a timer that survived the disconnect time to show itself.
    QTest::qWait(int(2 * LineWatch::kLookInterval.count()));

    const std::vector<std::string> calls = takeCalls();
    const auto opened = std::find(calls.begin(), calls.end(), "ZU_OpenEx(Single,2)");
    const auto closed = std::find(calls.begin(), calls.end(), "ZU_Close(H)");
    QVERIFY(opened != calls.end() && closed != calls.end());
    // Searching up to the open call and ending there means that no look came before it. The next
    // check does the same for the time after the close.
    QVERIFY(std::find(calls.begin(), opened, kLook) == opened);
    QVERIFY(std::find(closed, calls.end(), kLook) == calls.end());
    // At least two looks, because the indicators followed two different line states while the
    // channel was open.
    QVERIFY(std::count(opened, closed, kLook) >= 2);
    // rfind() from position 0 tests for a prefix, so this rules out looks whose recorded handle
    // begins with 0.
    QVERIFY(std::none_of(calls.begin(), calls.end(),
                         [](const std::string& call) { return call.rfind("ZU_GetModemStatus(0", 0) == 0; }));
}

// A disconnect in the middle of a break ends the break first, on the still open channel.
void TestLineSignalsCalls::breakReleasedBeforeClose()
{
    connectSingle();
    // Drops the calls made while connecting, so the list below starts at the break.
    takeCalls();
    ui().buttonSendBreak->click();
    // Follows the first click without a return to the event loop, so the hold's timer cannot end
    // the break before the disconnect does.
    ui().buttonDisconnect->click();
    std::vector<std::string> calls = takeCalls();
    // Looks and queue polls come at times of their own, so they are removed before the exact order
    // of the rest is compared.
    calls.erase(std::remove(calls.begin(), calls.end(), kLook), calls.end());
    calls.erase(std::remove(calls.begin(), calls.end(), "ZU_GetQueueStatus(H)"), calls.end());
    const std::vector<std::string> expected = {"ZU_SetBreakOn(H)", "ZU_SetBreakOff(H)", "ZU_Close(H)"};
    QCOMPARE(calls, expected);
    QVERIFY(!ui().buttonSendBreak->isEnabled());
    // The hold's timer went with the break: nothing more reaches the library.
    QTest::qWait(400);
    // Compared unfiltered: after the close, the regular polls must have stopped as well.
    QCOMPARE(takeCalls(), std::vector<std::string>{});
}

void TestLineSignalsCalls::lostDeviceGreysOut()
{
    {
        std::lock_guard<std::mutex> lock(driver->mutex);
        driver->modemLines = ZU_MODEM_CTS | ZU_MODEM_RI;
    }
    connectSingle();
    QTRY_VERIFY(indicator(QStringLiteral("RI"))->isChecked());
    QVERIFY(ui().buttonSendBreak->isEnabled());
    {
        // Both states change under one lock, so a thread that takes it cannot see the device half
        // lost.
        std::lock_guard<std::mutex> lock(driver->mutex);
        driver->queueStatus = ZU_DEVICE_LOST;
        driver->deviceStatus = ZU_DEVICE_LOST;
    }
    // Nobody clicks Disconnect here: the window has to notice the loss and close the channel
    // itself.
    QTRY_VERIFY(!form->uartTerminal.IsOpen());
    for (const QString& line : kLines) {
        // The indicators may follow a little after the close, hence the wait; a disabled one must
        // be unchecked at that same moment.
        QTRY_VERIFY2(!indicator(line)->isEnabled(), qPrintable(line));
        QVERIFY2(!indicator(line)->isChecked(), qPrintable(line));
    }
    QTRY_COMPARE(indicator(QStringLiteral("CTS"))->toolTip(),
                 QStringLiteral("Not connected: the lines show while a device is connected"));
    QVERIFY(!ui().buttonSendBreak->isEnabled());
}

WINDOW_TEST_MAIN(QuarnApplication, TestLineSignalsCalls)

#include "tst_linesignals_calls.moc"
