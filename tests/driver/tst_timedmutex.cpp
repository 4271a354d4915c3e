// SPDX-License-Identifier: MIT
// The network port's reader lock: a timed wait takes it once it is freed, and gives up at the
// deadline while another thread holds it.
#include "TimedMutex.h"

#include <QtTest>
#include <future>
#include <thread>

using namespace std::chrono_literals;

class TimedMutexTest : public QObject {
    Q_OBJECT

private slots:
    void timedWaitTakesTheLockWhenFreed()
    {
        TimedMutex mutex;
        std::promise<void> release;
        std::promise<void> held;
        std::thread holder([&] {
            std::lock_guard lock(mutex);
            held.set_value();
            release.get_future().wait();
        });
        held.get_future().wait();
        QVERIFY(!mutex.try_lock());
        const auto start = TimedMutex::Clock::now();
        std::thread releaser([&] {
            std::this_thread::sleep_for(50ms);
            release.set_value();
        });
        const bool taken = mutex.try_lock_until(start + 10s);
        const auto waited = TimedMutex::Clock::now() - start;
        releaser.join();
        holder.join();
        QVERIFY(taken);
        QVERIFY(waited >= 50ms);
        QVERIFY(waited < 10s);
        // Taken means held: nobody else gets it until it is given back.
        QVERIFY(!std::async(std::launch::async, [&] { return mutex.try_lock(); }).get());
        mutex.unlock();
        QVERIFY(mutex.try_lock());
        mutex.unlock();
    }

    void timedWaitGivesUpAtTheDeadline()
    {
        TimedMutex mutex;
        mutex.lock();
        const auto start = TimedMutex::Clock::now();
        const bool taken =
            std::async(std::launch::async, [&] { return mutex.try_lock_until(start + 50ms); }).get();
        QVERIFY(!taken);
        QVERIFY(TimedMutex::Clock::now() - start >= 50ms);
        mutex.unlock();
    }
};

QTEST_GUILESS_MAIN(TimedMutexTest)
#include "tst_timedmutex.moc"
