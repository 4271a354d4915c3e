// SPDX-License-Identifier: MIT
#include "Quarnthread.h"
#include "TransferRig.h"
#include "WaitWithoutEvents.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

namespace {

constexpr std::uint32_t kFirmwareChannel = 0;
constexpr std::uint32_t kLoopBackChannel = 1;
// The library's idle wait lasts up to 20 ms; the rest is room for a loaded machine.
constexpr qint64 kStopBoundMilliseconds = 100;

QStringList threadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLatin1(comm.readAll()).trimmed();
    }
    return names;
}

} // namespace

// Running workers on the simulated board's channels.
class tst_transfer_workers : public QObject {
    Q_OBJECT

    std::unique_ptr<TransferRig> rig;

    void connect(std::uint32_t channel)
    {
        QCOMPARE(rig->uartTerminal.EnumerateDevices(), 4u);
        QCOMPARE(rig->uartTerminal.OpenDevice(channel), ZU_STATUS(0));
    }

    void send(const QByteArray& bytes)
    {
        std::uint32_t written = 0;
        QCOMPARE(rig->uartTerminal.Write(bytes.constData(), bytes.size(), written), ZU_STATUS(0));
    }

private slots:
    void init() { rig = std::make_unique<TransferRig>(); }

    void cleanup()
    {
        rig->StopThreads();
        rig->uartTerminal.CloseDevice();
        rig.reset();
    }

    void stopWithoutWorkersDoesNothing()
    {
        rig->StopThreads();
        QVERIFY(!rig->inThread);
        QVERIFY(!rig->outThread);
    }

    void startNamesAndStopForgetsTheWorkers()
    {
        connect(kLoopBackChannel);
        rig->StartThreads();
        QVERIFY(rig->inThread && rig->outThread);
        QTRY_VERIFY(threadNames().contains("inThread") && threadNames().contains("outThread"));
        QPointer<TInThread> in = rig->inThread;
        QPointer<TOutThread> out = rig->outThread;
        rig->StopThreads();
        QVERIFY(!rig->inThread);
        QVERIFY(!rig->outThread);
        // The stopped workers end and delete themselves.
        QTRY_VERIFY(!in && !out);
        QVERIFY(!threadNames().contains("inThread"));
    }

    void pushedBytesComeBackInOrderAndComplete()
    {
        connect(kLoopBackChannel);
        rig->StartThreads();
        // More than the transmit buffer holds, pushed at once, as a long paste does.
        // 1000 lines of 20 bytes: all of it fits in the view's rows.
        QByteArray sent;
        for (int line = 0; line < 1000; ++line)
            sent += QByteArray::number(line).rightJustified(19, '.') + '\n';
        for (char byte : sent)
            QCOMPARE(rig->outThread->PushByte(std::uint8_t(byte)), 0);
        QTRY_COMPARE(rig->memoText.text().size(), sent.size());
        QCOMPARE(rig->memoText.text(), QString::fromLatin1(sent));
    }

    void firmwareAnswersThroughTheWorkers()
    {
        connect(kFirmwareChannel);
        rig->StartThreads();
        for (char byte : QByteArray("echo hello\r"))
            rig->outThread->PushByte(std::uint8_t(byte));
        QTRY_COMPARE(rig->memoText.text(), QStringLiteral("hello\n\n"));
    }

    void stopReturnsWithinTheLibrarysIdleWait()
    {
        connect(kLoopBackChannel);
        for (int round = 0; round < 5; ++round) {
            rig->StartThreads();
            // Nothing arrives: the receive worker waits in the library, the transmit worker for bytes.
            QThread::msleep(50);
            QElapsedTimer timer;
            timer.start();
            rig->StopThreads();
            QVERIFY2(timer.elapsed() < kStopBoundMilliseconds, qPrintable(QString::number(timer.elapsed())));
        }
    }

    void stopAndCloseRaceWithAFlood()
    {
        // Stops and reconnects while the board floods; a worker touching the channel after
        // StopThreads shows as a failed close or under the sanitizers.
        for (int round = 0; round < 200; ++round) {
            connect(kFirmwareChannel);
            rig->StartThreads();
            for (char byte : QByteArray("flood 100000000\r"))
                rig->outThread->PushByte(std::uint8_t(byte));
            QTest::qWait(QRandomGenerator::global()->bounded(5));
            rig->StopThreads();
            QCOMPARE(rig->uartTerminal.CloseDevice(), ZU_STATUS(0));
        }
        QVERIFY(!rig->memoText.text().isEmpty());
    }

    // Last: the board stays away for a second afterwards.
    void lostDeviceClosesTheChannelAndWorkersIdle()
    {
        connect(kFirmwareChannel);
        rig->StartThreads();
        for (char byte : QByteArray("unplug 1\r"))
            rig->outThread->PushByte(std::uint8_t(byte));
        QVERIFY(waitWithoutEvents([&] { return !rig->uartTerminal.IsOpen(); }));
        QVERIFY(rig->inThread && rig->inThread->isRunning());
        QCOMPARE(rig->uartTerminal.CloseDevice(), ZU_STATUS(2));
        // Bytes typed now have nowhere to go: the buffer takes what it has room for, and every
        // push after that is refused at once instead of waiting for a line that is gone.
        const std::uint32_t room = rig->outThread->Room();
        const auto pushes = static_cast<std::uint32_t>(kTransferBufferSize + 100);
        std::uint32_t stored = 0;
        std::uint32_t refused = 0;
        for (std::uint32_t i = 0; i < pushes; ++i)
            (rig->outThread->PushByte('x') == 0 ? stored : refused) += 1;
        QCOMPARE(stored, room);
        QCOMPARE(refused, pushes - room);
        QCOMPARE(rig->outThread->Room(), 0u);
    }
};

QTEST_MAIN(tst_transfer_workers)
#include "tst_transfer_workers.moc"
