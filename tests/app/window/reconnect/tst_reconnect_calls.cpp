// SPDX-License-Identifier: MIT
#include "FakeLibrary.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "QuarnApplication.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>
#include <algorithm>
#include <cstdio>

// What the reconnect asks of the recording driver library. Its devices fail every queue query
// until a test says otherwise, so each connection is lost at once.
class TestReconnectCalls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsOnlyWhileWaiting();
    void deviceThatDoesNotOpenYetIsTriedAgainWithNothingWritten();

private:
    void setListed(bool listed);
    int takeListings();
    void connectFromDropdown();

    FakeLibrary library{FAKE_LIBRARY};
    FakeDriver* driver = nullptr;
    const ZU_DEVICE_INFO single = makeDevice(ZU_TYPE_QL1500, 0x21, "S1", "Single");
    std::unique_ptr<TForm1> form;
};

void TestReconnectCalls::initTestCase()
{
    driver = library.driver();
    QVERIFY(driver);
}

void TestReconnectCalls::init()
{
    driver->reset();
    setListed(true);
    {
        std::lock_guard<std::mutex> lock(driver->mutex);
        driver->queueStatus = 4;
    }
    form = std::make_unique<TForm1>();
}

void TestReconnectCalls::cleanup()
{
    form->close();
    form.reset();
}

void TestReconnectCalls::setListed(bool listed)
{
    std::lock_guard<std::mutex> lock(driver->mutex);
    driver->devices = listed ? std::vector<ZU_DEVICE_INFO>{single} : std::vector<ZU_DEVICE_INFO>{};
}

int TestReconnectCalls::takeListings()
{
    const std::vector<std::string> calls = driver->takeCalls();
    return int(std::count(calls.begin(), calls.end(), "ZU_CreateDeviceInfoList"));
}

void TestReconnectCalls::connectFromDropdown()
{
    FormquarnUi& ui = *form->ui;
    ui.buttonConnect->click();
    QAction* entry = ui.dropdownConnectMenu->actions().first();
    QVERIFY(!qobject_cast<QWidgetAction*>(entry));
    entry->trigger();
}

void TestReconnectCalls::listsOnlyWhileWaiting()
{
    FormquarnUi& ui = *form->ui;
    ui.connectTypeReconnect->trigger();
    ui.connectTypeTerminal->trigger();
    connectFromDropdown();
    // Gone before the connection is noticed lost, so the looks find nothing.
    setListed(false);
    QTRY_COMPARE(ui.statusPanels[1]->text(), QStringLiteral("waiting for Single (S1)"));

    takeListings();
    QTest::qWait(2100);
    const int listings = takeListings();
    QVERIFY2(listings >= 1 && listings <= 5, qPrintable(QString::number(listings)));

    // Listed again: opened by the same path, lost again at once, and waited for again.
    setListed(true);
    std::vector<std::string> seen;
    const auto opened = [&] {
        const std::vector<std::string> calls = driver->takeCalls();
        seen.insert(seen.end(), calls.begin(), calls.end());
        return std::find(seen.begin(), seen.end(), "ZU_OpenEx(Single,2)") != seen.end();
    };
    QTRY_VERIFY_WITH_TIMEOUT(opened(), 3000);
    QTRY_VERIFY(ui.timerReconnect->isActive());

    // A user's disconnect ends the waiting: nothing is listed any more.
    ui.menuDisconnect->trigger();
    QCOMPARE(ui.statusPanels[1]->text(), QStringLiteral("disconnected"));
    takeListings();
    QTest::qWait(1100);
    QCOMPARE(takeListings(), 0);
}

// Listed, but busy in another program or not yet given its permissions.
void TestReconnectCalls::deviceThatDoesNotOpenYetIsTriedAgainWithNothingWritten()
{
    FormquarnUi& ui = *form->ui;
    {
        std::lock_guard<std::mutex> lock(driver->mutex);
        driver->devices.clear();
        for (char channel = 'A'; channel <= 'D'; ++channel) {
            ZU_DEVICE_INFO device{};
            device.type = ZU_TYPE_QL4700;
            device.locationId = 0x10 + std::uint32_t(channel - 'A' + 1);
            std::snprintf(device.description, sizeof device.description, "Board %c", channel);
            std::snprintf(device.serialNumber, sizeof device.serialNumber, "QB1%c", channel);
            driver->devices.push_back(device);
        }
    }
    ui.connectTypeReconnect->trigger();
    connectFromDropdown();
    QTRY_COMPARE(ui.statusPanels[1]->text(), QStringLiteral("waiting for Board A (QB1A)"));
    {
        std::lock_guard<std::mutex> lock(driver->mutex);
        driver->openStatus = ZU_DEVICE_NOT_OPENED;
        driver->queueStatus = ZU_OK;
    }
    driver->takeCalls();

    QTest::qWait(1200);
    const std::vector<std::string> looks = driver->takeCalls();
    QVERIFY(std::count(looks.begin(), looks.end(), "ZU_OpenEx(Board A,2)") >= 2);
    // Nothing reached the board's lines, and the window still shows the wait.
    QVERIFY(std::none_of(looks.begin(), looks.end(),
                         [](const std::string& call) { return call.find("(H") != std::string::npos; }));
    QVERIFY(std::find(looks.begin(), looks.end(), "ZU_OpenEx(Board D,2)") == looks.end());
    QVERIFY(ui.buttonDisconnect->isHidden());
    QVERIFY(!ui.buttonConnect->isHidden());
    QCOMPARE(ui.statusPanels[1]->text(), QStringLiteral("waiting for Board A (QB1A)"));
    QVERIFY(ui.timerReconnect->isActive());

    {
        std::lock_guard<std::mutex> lock(driver->mutex);
        driver->openStatus = ZU_OK;
    }
    QTRY_VERIFY(form->uartTerminal.IsOpen());
    // The fake answers at once, so the workers would poll it without a pause; they play no part here.
    form->StopThreads();
    const std::vector<std::string> connect = driver->takeCalls();
    QVERIFY(std::find(connect.begin(), connect.end(), "ZU_SetBitMode(H,7,1)") != connect.end());
    QVERIFY(std::find(connect.begin(), connect.end(), "ZU_Write(H,1)") != connect.end());
    QVERIFY(!ui.buttonDisconnect->isHidden());
    QVERIFY(ui.buttonConnect->isHidden());
    QCOMPARE(ui.statusPanels[1]->text(), QStringLiteral("Board A (QB1A)"));
    QCOMPARE(ui.statusPanels[3]->text(), QStringLiteral("Board D (QB1D)"));
    QVERIFY(!ui.timerReconnect->isActive());
}

WINDOW_TEST_MAIN(QuarnApplication, TestReconnectCalls)

#include "tst_reconnect_calls.moc"
