// SPDX-License-Identifier: MIT
#include "BoardProbe.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "WindowTestMain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

// The board control widgets against the simulated board, whose firmware reports the last control
// byte written to the fourth channel.
class TestBoardControl : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlByte_data();
    void controlByte();
    void nothingWrittenWhileControlChannelClosed();

private:
    // Takes an object name that must exist in the form, since findChild gives null for an unknown
    // one.
    void click(const QString& name) { form->findChild<QAbstractButton*>(name)->click(); }
    QString writtenByte() { return probe->status().value(QStringLiteral("ctl")); }
    bool linesEnabled() const
    {
        return form->ui->buttonAssertProg->isEnabled() && form->ui->buttonAssertReset->isEnabled();
    }

    std::unique_ptr<TForm1> form;
    std::unique_ptr<BoardProbe> probe;
};

void TestBoardControl::init()
{
    form = std::make_unique<TForm1>();
    // Stopped so that no timer event acts on the form between the steps of a test.
    form->ui->Timer1->stop();
    probe = std::make_unique<BoardProbe>(*form);
}

void TestBoardControl::cleanup()
{
    // The probe goes first: its destructor closes the channels through the form.
    probe.reset();
    form.reset();
}

void TestBoardControl::controlByte_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("byte");
    QTest::addColumn<bool>("enabled");
    // Bit 0 is SPY mode, bit 1 RESET and bit 2 PROG, the last two low when asserted, so 06 means
    // normal mode with both released.
    QTest::newRow("start state") << QStringList() << "06" << true;
    QTest::newRow("SPY mode") << QStringList{"buttonEnableSPY"} << "07" << false;
    QTest::newRow("RESET") << QStringList{"buttonAssertReset"} << "04" << true;
    QTest::newRow("PROG") << QStringList{"buttonAssertProg"} << "02" << true;
    QTest::newRow("RESET and PROG") << QStringList{"buttonAssertReset", "buttonAssertProg"} << "00" << true;
    // PROG clears bit 2, 06 to 02, and SPY mode sets bit 0, giving 03: the lines keep their state
    // although their buttons are disabled.
    QTest::newRow("PROG kept in SPY mode")
        << QStringList{"buttonAssertProg", "buttonEnableSPY"} << "03" << false;
    QTest::newRow("RESET released") << QStringList{"buttonAssertReset", "buttonAssertReset"} << "06" << true;
    // PROG is still asserted after the return from SPY mode, and its button can be used again.
    QTest::newRow("back to normal") << QStringList{"buttonAssertProg", "buttonEnableSPY", "buttonEnableUART"}
                                    << "02" << true;
}

void TestBoardControl::controlByte()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, byte);
    QFETCH(bool, enabled);
    QVERIFY(probe->openTerminal());
    QVERIFY(probe->openControl());
    // As the connect does once the control channel is in bit-bang mode.
    form->UpdateBoardControl();
    QCOMPARE(writtenByte(), "06");

    for (const QString& name : clicks)
        click(name);

    QCOMPARE(writtenByte(), byte);
    QCOMPARE(linesEnabled(), enabled);
    QCOMPARE(form->ui->buttonEnableSPY->isEnabled(), true);
}

void TestBoardControl::nothingWrittenWhileControlChannelClosed()
{
    QVERIFY(probe->openTerminal());
    QVERIFY(probe->openControl());
    form->UpdateBoardControl();
    // Only the control channel closes; the terminal channel stays open because status() needs it.
    form->uartBoard.CloseDevice();

    click(QStringLiteral("buttonEnableSPY"));
    QVERIFY(!linesEnabled());
    QCOMPARE(writtenByte(), "06");

    click(QStringLiteral("buttonEnableUART"));
    click(QStringLiteral("buttonAssertReset"));
    QVERIFY(linesEnabled());
    // The buttons follow the clicks, yet the firmware still has the byte from before the close:
    // RESET would have made it 04.
    QCOMPARE(writtenByte(), "06");
}

WINDOW_TEST_MAIN(QApplication, TestBoardControl)
#include "tst_board.moc"
