// SPDX-License-Identifier: MIT
// What the status bar says of each kind of refusal, and of those it leaves unsaid.
#include "SettingRefusals.h"

#include <QtTest>

// Checks the sentence SettingRefusals::notice() builds from a refused setting, the line settings
// asked for and the status returned. Each row picks a setting and a status, while notice() passes
// the same line settings every time, so the values in the expected texts come from there. An empty
// expected text means that the refusal is not announced.
Q_DECLARE_METATYPE(CUart::Setting)

class TestSettingRefusalNotice : public QObject {
    Q_OBJECT
private slots:
    void notice_data()
    {
        QTest::addColumn<CUart::Setting>("setting");
        QTest::addColumn<ZU_STATUS>("status");
        QTest::addColumn<QString>("expected");
        using Setting = CUart::Setting;
        QTest::newRow("rate") << Setting::BaudRate << ZU_STATUS(ZU_INVALID_BAUD_RATE)
                              << "Baud Rate 250000 refused: not a rate this port can set";
        // Parity is refused, yet the text names the whole frame: word length 1 reads as 7 data
        // bits, parity 3 as Mark and stop bits 2 as 2.
        QTest::newRow("frame, no answer")
            << Setting::Parity << ZU_STATUS(ZU_NO_ANSWER)
            << "Data Bits 7, Parity Mark, Stop Bits 2 refused: the server did not answer";
        QTest::newRow("no entry chosen")
            << Setting::FlowControl << ZU_STATUS(ZU_INVALID_PARAMETER)
            << "Flow Control (none chosen) refused: not a value the library knows";
        QTest::newRow("DTR, failed") << Setting::Dtr << ZU_STATUS(ZU_IO_ERROR)
                                     << "DTR refused: the device refused it";
        // The line group shows such a port greyed out already.
        QTest::newRow("RTS, no modem lines") << Setting::Rts << ZU_STATUS(ZU_NOT_SUPPORTED) << QString();
        QTest::newRow("break") << Setting::Break << ZU_STATUS(ZU_NOT_SUPPORTED)
                               << "Break refused: this port cannot do it";
    }

    void notice()
    {
        QFETCH(CUart::Setting, setting);
        QFETCH(ZU_STATUS, status);
        QFETCH(QString, expected);
        CUart::LineSettings line;
        line.baudRate = 250000;
        line.wordLength = 1;
        line.parity = 3;
        line.stopBits = 2;
        // Matches no flow control entry, which is why the text says none chosen.
        line.flowControl = 0xFFFF;
        QCOMPARE(SettingRefusals::notice(setting, line, status), expected);
    }
};

QTEST_GUILESS_MAIN(TestSettingRefusalNotice)
#include "tst_settingrefusals_notice.moc"
