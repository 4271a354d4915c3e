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
#include <cstring>

// How often the window lists devices, seen through the recording driver library. Its one device
// fails every queue query, so each connection to it is lost at once.
class TestReconnectCalls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsOnlyWhileWaiting();

private:
    void setListed(bool listed);
    int takeListings();

    FakeLibrary library{FAKE_LIBRARY};
    FakeDriver* driver = nullptr;
    ZU_DEVICE_INFO single{};
    std::unique_ptr<TForm1> form;
};

void TestReconnectCalls::initTestCase()
{
    driver = library.driver();
    QVERIFY(driver);
    single.type = ZU_TYPE_QL1500;
    single.locationId = 0x21;
    std::strncpy(single.description, "Single", sizeof single.description);
    std::strncpy(single.serialNumber, "S1", sizeof single.serialNumber);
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

void TestReconnectCalls::listsOnlyWhileWaiting()
{
    FormquarnUi& ui = *form->ui;
    ui.connectTypeReconnect->trigger();
    ui.connectTypeTerminal->trigger();
    ui.buttonConnect->click();
    QAction* entry = ui.dropdownConnectMenu->actions().first();
    QVERIFY(!qobject_cast<QWidgetAction*>(entry));
    entry->trigger();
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

WINDOW_TEST_MAIN(QuarnApplication, TestReconnectCalls)

#include "tst_reconnect_calls.moc"
