// SPDX-License-Identifier: MIT
#include "FakeLibrary.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "WindowTestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <QtTest>

using Calls = std::vector<std::string>;
// Lets a data row carry its whole list of expected calls through a QTest column.
Q_DECLARE_METATYPE(Calls)

// The exact library calls behind the serial settings, seen through the recording driver library:
// their order and the codes of lists with no chosen entry, which the simulated board refuses.
class TestSettingsCalls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void applyUartSettings_data();
    void applyUartSettings();
    void listHandlers_data();
    void listHandlers();

private:
    // Declared before the form, so it is constructed earlier and destroyed later: the form's
    // channel may still call into the library on its way out.
    FakeLibrary library{FAKE_LIBRARY};
    FakeDriver* driver = nullptr;
    std::unique_ptr<TForm1> form;
};

// Runs once, before the first test. A failure here makes QTest skip all test functions, so the
// others can use driver without checking it.
void TestSettingsCalls::initTestCase()
{
    driver = library.driver();
    QVERIFY(driver);
}

// Gives each row an emptied driver with a single device and a form whose terminal channel is
// already open on it. The device has to be in the driver before EnumerateDevices(), and the list
// must be read before entry 0 can be opened.
void TestSettingsCalls::init()
{
    driver->reset();
    driver->devices = {makeDevice(ZU_TYPE_QL1500, 0x21, "", "Single")};
    form = std::make_unique<TForm1>();
    form->ui->Timer1->stop();
    form->uartTerminal.EnumerateDevices();
    QCOMPARE(form->uartTerminal.OpenDevice(0), ZU_OK);
}

void TestSettingsCalls::cleanup()
{
    form->uartTerminal.CloseDevice();
    form.reset();
}

// The three numbers in ZU_SetDataCharacteristics are data bits, stop bits and parity, the reverse
// of the order in which ApplyUartSettings() sends them. Parity goes first, then stop bits, then
// data bits, and each call repeats what the channel has recorded so far.
void TestSettingsCalls::applyUartSettings_data()
{
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QList<int>>("lists"); // flow, parity, stop bits, data bits
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<Calls>("calls");
    // Three identical calls are expected here: a value equal to the recorded one is still sent.
    QTest::newRow("start state") << "9600" << QList<int>{1, 0, 0, 0} << false
                                 << Calls{"ZU_SetBaudRate(H,9600)",
                                          "ZU_SetFlowControl(H,1,19,17)",
                                          "ZU_SetDataCharacteristics(H,0,0,0)",
                                          "ZU_SetDataCharacteristics(H,0,0,0)",
                                          "ZU_SetDataCharacteristics(H,0,0,0)",
                                          "ZU_SetRts(H)",
                                          "ZU_SetDtr(H)"};
    // Parity 4 goes out with two zeros, stop bits 2 then joins it as 0,2,4, and data bits 3
    // completes 3,2,4. The ticked boxes clear the lines instead of setting them.
    QTest::newRow("last entries, boxes ticked") << "3000000" << QList<int>{3, 4, 2, 3} << true
                                                << Calls{"ZU_SetBaudRate(H,3000000)",
                                                         "ZU_SetFlowControl(H,3,19,17)",
                                                         "ZU_SetDataCharacteristics(H,0,0,4)",
                                                         "ZU_SetDataCharacteristics(H,0,2,4)",
                                                         "ZU_SetDataCharacteristics(H,3,2,4)",
                                                         "ZU_ClrRts(H)",
                                                         "ZU_ClrDtr(H)"};
    // The -1 arrives in the width of each parameter: 4294967295 for the 32-bit rate, 65535 for the
    // 16-bit flow code and 255 for the 8-bit codes. A negative rate is therefore accepted as an
    // integer and not reported as bad text.
    QTest::newRow("no chosen entries, negative rate") << "-1" << QList<int>{-1, -1, -1, -1} << false
                                                      << Calls{"ZU_SetBaudRate(H,4294967295)",
                                                               "ZU_SetFlowControl(H,65535,19,17)",
                                                               "ZU_SetDataCharacteristics(H,0,0,255)",
                                                               "ZU_SetDataCharacteristics(H,0,255,255)",
                                                               "ZU_SetDataCharacteristics(H,255,255,255)",
                                                               "ZU_SetRts(H)",
                                                               "ZU_SetDtr(H)"};
}

// The controls are set while the channel is closed, so the channel has recorded nothing of them
// and each combined call shows what the order let through.
void TestSettingsCalls::applyUartSettings()
{
    QFETCH(QString, baud);
    QFETCH(QList<int>, lists);
    QFETCH(bool, ticked);
    QFETCH(Calls, calls);
    const FormquarnUi& ui = *form->ui;
    // init() left the channel open, and with it open each control change below would be sent and
    // recorded at once, blurring the later sequence.
    form->uartTerminal.CloseDevice();
    ui.cbUartBaud->setEditText(baud);
    ui.cbUartFlowControl->setCurrentIndex(lists[0]);
    ui.cbUartParity->setCurrentIndex(lists[1]);
    ui.cbUartStopBits->setCurrentIndex(lists[2]);
    ui.cbUartDataBits->setCurrentIndex(lists[3]);
    ui.buttonAssertRTS->setChecked(ticked);
    ui.buttonAssertDTR->setChecked(ticked);
    QCOMPARE(form->uartTerminal.OpenDevice(0), ZU_OK);
    // Throws away the calls made by closing and opening, so the comparison sees those of
    // ApplyUartSettings() alone.
    driver->takeCalls();

    form->ApplyUartSettings();

    QCOMPARE(driver->takeCalls(), calls);
}

// The device has just been opened and nothing recorded, so the two values a row does not change go
// out as 0. The position of the 255 thus shows which setting the handler passed on: last for
// parity, middle for stop bits, first for data bits.
void TestSettingsCalls::listHandlers_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("index");
    QTest::addColumn<Calls>("calls");
    QTest::newRow("flow XON/XOFF") << "cbUartFlowControl" << 3 << Calls{"ZU_SetFlowControl(H,3,19,17)"};
    QTest::newRow("flow none chosen")
        << "cbUartFlowControl" << -1 << Calls{"ZU_SetFlowControl(H,65535,19,17)"};
    QTest::newRow("parity none chosen")
        << "cbUartParity" << -1 << Calls{"ZU_SetDataCharacteristics(H,0,0,255)"};
    QTest::newRow("stop bits none chosen")
        << "cbUartStopBits" << -1 << Calls{"ZU_SetDataCharacteristics(H,0,255,0)"};
    QTest::newRow("data bits none chosen")
        << "cbUartDataBits" << -1 << Calls{"ZU_SetDataCharacteristics(H,255,0,0)"};
    QTest::newRow("data bits 6") << "cbUartDataBits" << 2 << Calls{"ZU_SetDataCharacteristics(H,2,0,0)"};
}

// The channel is open from init(), so the handler acts at once. Comparing the full list shows that
// one change causes exactly one library call, where ApplyUartSettings() makes seven.
void TestSettingsCalls::listHandlers()
{
    QFETCH(QString, list);
    QFETCH(int, index);
    QFETCH(Calls, calls);
    driver->takeCalls();

    form->findChild<QComboBox*>(list)->setCurrentIndex(index);

    QCOMPARE(driver->takeCalls(), calls);
}

// A plain QApplication is enough, since no test here looks at recorded failures.
WINDOW_TEST_MAIN(QApplication, TestSettingsCalls)
#include "tst_settings_calls.moc"
