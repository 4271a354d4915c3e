// The program's channel and workers on a pseudo-terminal named in ZUKQIO_PORTS: bytes both ways,
// and a far end that goes away makes the receive worker close the channel on its own.
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "PseudoTerminal.h"
#include "Quarnthread.h"
#include "TerminalView.h"

#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

class SerialPortWorkersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PseudoTerminal> pty;
    std::unique_ptr<TForm1> form;

private slots:
    void init()
    {
        pty = std::make_unique<PseudoTerminal>();
        QVERIFY(pty->isValid());
        qputenv("ZUKQIO_PORTS", pty->portPath());
        form = std::make_unique<TForm1>();
        QVERIFY(form->uartTerminal.EnumerateDevices() >= 1);
        const OwnedText description = form->uartTerminal.GetDescription(0);
        QCOMPARE(QByteArray(description.get()), pty->portPath());
        QCOMPARE(form->uartTerminal.OpenDevice(0), ZU_STATUS(0));
        form->StartThreads();
    }

    void cleanup()
    {
        form->StopThreads();
        form->uartTerminal.CloseDevice();
        form.reset();
        pty.reset();
        qunsetenv("ZUKQIO_PORTS");
    }

    void bytesReachTheViewAndTheFarEnd()
    {
        QVERIFY(pty->send("from the far end"));
        QTRY_COMPARE(form->ui->memoText->text(), QStringLiteral("from the far end"));
        for (const char byte : QByteArray("typed"))
            QCOMPARE(form->outThread->PushByte(std::uint8_t(byte)), 0);
        QByteArray got;
        QTRY_COMPARE(got += pty->receive(10ms), QByteArray("typed"));
    }

    void farEndGoneClosesTheChannel()
    {
        pty->closeFarEnd();
        QTRY_VERIFY(!form->uartTerminal.IsOpen());
        QCOMPARE(form->uartTerminal.CloseDevice(), ZU_STATUS(2));
        // The port can be listed and opened again once it is back.
        pty = std::make_unique<PseudoTerminal>();
        qputenv("ZUKQIO_PORTS", pty->portPath());
        form->StopThreads();
        QVERIFY(form->uartTerminal.EnumerateDevices() >= 1);
        QCOMPARE(form->uartTerminal.OpenDevice(0), ZU_STATUS(0));
    }
};

QTEST_MAIN(SerialPortWorkersTest)
#include "tst_serialportworkers.moc"
