// SPDX-License-Identifier: MIT
#include "FakeLibrary.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QtTest>
#include <cstring>

using Calls = std::vector<std::string>;
Q_DECLARE_METATYPE(Calls)

// A board connect seen through the recording driver library, whose one handle serves both
// channels: what the control channel is sent, and what becomes of it when bit-bang mode is refused.
class TestControlChannel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void bitModeAtConnect_data();
    void bitModeAtConnect();

private:
    // The calls that drive or let go of the board's lines; the workers' polling is left out.
    Calls controlCalls();

    FakeLibrary library{FAKE_LIBRARY};
    FakeDriver* driver = nullptr;
    std::unique_ptr<TForm1> form;
};

void TestControlChannel::initTestCase()
{
    driver = library.driver();
    QVERIFY(driver);
}

void TestControlChannel::init()
{
    driver->reset();
    for (char channel = 'A'; channel <= 'D'; ++channel) {
        ZU_DEVICE_INFO device{};
        device.type = ZU_TYPE_QL4700;
        device.locationId = 0x10 + std::uint32_t(channel - 'A' + 1);
        std::snprintf(device.description, sizeof device.description, "Board %c", channel);
        std::snprintf(device.serialNumber, sizeof device.serialNumber, "QB1%c", channel);
        driver->devices.push_back(device);
    }
    form = std::make_unique<TForm1>();
}

void TestControlChannel::cleanup()
{
    form->close();
    form.reset();
}

Calls TestControlChannel::controlCalls()
{
    Calls kept;
    for (const std::string& call : driver->takeCalls()) {
        if (call.rfind("ZU_SetBitMode", 0) == 0 || call.rfind("ZU_Write", 0) == 0 ||
            call.rfind("ZU_Close", 0) == 0)
            kept.push_back(call);
    }
    return kept;
}

void TestControlChannel::bitModeAtConnect_data()
{
    QTest::addColumn<bool>("fromApplicationMenu");
    QTest::addColumn<bool>("refused");
    QTest::newRow("application menu, accepted") << true << false;
    QTest::newRow("application menu, refused") << true << true;
    QTest::newRow("drop-down, accepted") << false << false;
    QTest::newRow("drop-down, refused") << false << true;
}

void TestControlChannel::bitModeAtConnect()
{
    QFETCH(bool, fromApplicationMenu);
    QFETCH(bool, refused);
    if (refused)
        driver->bitModeStatus = ZU_NOT_SUPPORTED;
    QMenu* menu = fromApplicationMenu ? form->ui->menuConnectQuarn : form->ui->dropdownConnectMenu;
    fromApplicationMenu ? form->buttonBigClick() : form->FillConnectMenu(menu);
    QAction* board = nullptr;
    for (QAction* entry : menu->actions())
        board = entry->data() == QVariant(0) && entry->text().startsWith("Board A") ? entry : board;
    QVERIFY(board);
    driver->takeCalls();

    board->trigger();
    // The fake answers at once, so the workers would poll it without a pause; they play no part here.
    form->StopThreads();

    QVERIFY(form->uartTerminal.IsOpen());
    QCOMPARE(form->uartBoard.IsOpen(), refused ? 0 : 1);
    QCOMPARE(form->ui->statusPanels[3]->text(),
             QString::fromLatin1(refused ? "disconnected" : "Board D (QB1D)"));
    const Calls connectCalls{"ZU_SetBitMode(H,7,1)", refused ? "ZU_Close(H)" : "ZU_Write(H,1)"};
    QCOMPARE(controlCalls(), connectCalls);
    // The drop-down leaves the widgets as they were, enabled; the application menu enables the
    // mode buttons only for a board under control.
    QCOMPARE(form->ui->buttonEnableSPY->isEnabled(), !fromApplicationMenu || !refused);
    QCOMPARE(form->ui->buttonEnableUART->isEnabled(), !fromApplicationMenu || !refused);

    if (!form->ui->buttonEnableSPY->isEnabled())
        return;
    form->ui->buttonEnableSPY->click();
    form->ui->buttonEnableUART->click();
    form->ui->buttonAssertReset->click();
    QCOMPARE(controlCalls(), refused ? Calls{} : Calls(3, "ZU_Write(H,1)"));
}

WINDOW_TEST_MAIN(QApplication, TestControlChannel)
#include "tst_controlchannel.moc"
