// SPDX-License-Identifier: MIT
// Races on purpose, so every ThreadSanitizer run proves that its suppressions still let a race
// between a worker and the UI thread through, also where Qt takes a worker's block. Each case passes
// only when the race is reported.
#include "HoldQueue.h"
#include "ReceiveCapture.h"

#include <QFile>
#include <QTimer>
#include <QtTest>
#include <array>
#include <cstdint>
#include <functional>

namespace {

// Written by both threads without any synchronisation.
int racyCounter = 0;

constexpr int kRounds = 100000;

class RacyWorker : public QThread {
protected:
    void run() override
    {
        for (int round = 0; round < kRounds; ++round)
            ++racyCounter;
    }
};

// A receive worker's block, written by a worker that never waits for the UI thread to be done.
std::array<std::uint8_t, 4096> racyBlock{};

class BlockWriter : public QThread {
protected:
    void run() override
    {
        for (int round = 0; round < kRounds / 100; ++round) {
            for (std::uint8_t& byte : racyBlock)
                byte = std::uint8_t(round);
        }
    }
};

// The UI thread takes the block again and again while the worker writes it.
void takeWhileWritten(const std::function<void()>& take)
{
    BlockWriter writer;
    writer.start();
    while (!writer.isFinished())
        take();
    writer.wait();
}

} // namespace

class TestTsanRace : public QObject {
    Q_OBJECT

private slots:
    // The UI thread's side runs in a test function, called through QtTest and Qt's meta-object
    // system.
    void workerRacesTestFunction()
    {
        RacyWorker worker;
        worker.start();
        // However the two loops overlap in time, nothing orders them.
        for (int round = 0; round < kRounds; ++round)
            ++racyCounter;
        worker.wait();
    }

    // The UI thread's side runs in a timer's slot, delivered by the event loop.
    void workerRacesEventLoop()
    {
        RacyWorker worker;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [] { ++racyCounter; });
        timer.start(0);
        worker.start();
        QTest::qWait(200);
        worker.wait();
    }

    // The hold queue copies the block with Qt's QByteArray.
    void workerRacesHoldQueue()
    {
        HoldQueue queue(1024 * 1024);
        takeWhileWritten([&] {
            queue.pushBytes(racyBlock.data(), std::int32_t(racyBlock.size()),
                            std::chrono::system_clock::now());
        });
    }

    // The raw capture writes the block with Qt's QFile.
    void workerRacesCapture()
    {
        QFile file(QStringLiteral("/dev/null"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        ReceiveCapture capture(file);
        takeWhileWritten([&] { capture.write(racyBlock.data(), std::int32_t(racyBlock.size())); });
    }
};

QTEST_MAIN(TestTsanRace)
#include "tst_tsanrace.moc"
