// SPDX-License-Identifier: MIT
// Races on purpose, so every ThreadSanitizer run proves that its suppressions still let a race
// between a worker and the UI thread through. Each case passes only when the race is reported.
#include <QTimer>
#include <QtTest>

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
};

QTEST_MAIN(TestTsanRace)
#include "tst_tsanrace.moc"
