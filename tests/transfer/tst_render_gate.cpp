// SPDX-License-Identifier: MIT
#include "RenderGate.h"

#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <memory>
#include <new>

// The hand-over of a worker's call to the thread of its context object.
class tst_render_gate : public QObject {
    Q_OBJECT

private slots:
    void callRunsOnTheContextThreadBeforeRunReturns()
    {
        QObject context;
        RenderGate gate(&context, [] {});
        const std::uint64_t generation = gate.newGeneration();
        std::atomic<bool> returned{false};
        std::atomic<bool> returnedBeforeCall{false};
        Qt::HANDLE ranOn = nullptr;
        bool delivered = false;
        const std::unique_ptr<QThread> caller(QThread::create([&] {
            delivered = gate.run(generation, [&] {
                ranOn = QThread::currentThreadId();
                returnedBeforeCall = returned.load();
            });
            returned = true;
        }));
        caller->start();
        // The caller waits until the context's thread takes its events.
        QThread::msleep(50);
        QVERIFY(!returned);
        QTRY_VERIFY(returned);
        QVERIFY(caller->wait(5000));
        QVERIFY(delivered);
        QVERIFY(!returnedBeforeCall);
        QCOMPARE(ranOn, QThread::currentThreadId());
    }

    void closeReleasesTheCallerAndDropsItsCall()
    {
        QObject context;
        RenderGate gate(&context, [] {});
        const std::uint64_t generation = gate.newGeneration();
        bool ran = false;
        bool delivered = true;
        const std::unique_ptr<QThread> caller(
            QThread::create([&] { delivered = gate.run(generation, [&] { ran = true; }); }));
        caller->start();
        QThread::msleep(50);
        gate.close();
        QVERIFY(caller->wait(5000));
        // The call that was posted finds the gate closed.
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
        QVERIFY(!ran);
    }

    // A worker of the old connection that read its block just before it was stopped, and hands
    // it over only after the new connection's worker has handed over its first one.
    void anEarlierGenerationNeverFollowsALaterOne()
    {
        QObject context;
        RenderGate gate(&context, [] {});
        QStringList rendered;
        const std::uint64_t old = gate.newGeneration();
        QSemaphore oldBlockRead;
        bool oldDelivered = true;
        const std::unique_ptr<QThread> oldWorker(QThread::create([&] {
            // Posted before the new connection began: it is rendered, ahead of the new blocks.
            gate.run(old, [&] { rendered << "old, posted before"; });
            oldBlockRead.acquire();
            oldDelivered = gate.run(old, [&] { rendered << "old, posted after"; });
        }));
        oldWorker->start();
        QTRY_COMPARE(rendered, QStringList{"old, posted before"});

        const std::uint64_t next = gate.newGeneration();
        const std::unique_ptr<QThread> newWorker(
            QThread::create([&] { gate.run(next, [&] { rendered << "new"; }); }));
        newWorker->start();
        QTRY_VERIFY(newWorker->isFinished());
        oldBlockRead.release();
        QVERIFY(oldWorker->wait(5000));
        QCoreApplication::processEvents();
        QVERIFY(!oldDelivered);
        QCOMPARE(rendered, (QStringList{"old, posted before", "new"}));
    }

    void aFailingCallReleasesTheCallerAndIsHandledOnTheContextThread()
    {
        QObject context;
        Qt::HANDLE handledOn = nullptr;
        int failures = 0;
        bool handlingTheSinksFailure = false;
        RenderGate gate(&context, [&] {
            handledOn = QThread::currentThreadId();
            ++failures;
            try {
                throw;
            } catch (const std::bad_alloc&) {
                handlingTheSinksFailure = true;
            }
        });
        const std::uint64_t generation = gate.newGeneration();
        std::atomic<bool> returned{false};
        bool delivered = true;
        const std::unique_ptr<QThread> caller(QThread::create([&] {
            delivered = gate.run(generation, [] { throw std::bad_alloc(); });
            returned = true;
        }));
        caller->start();
        // An exception crossing the event loop would end the test here.
        QTRY_VERIFY(returned);
        QVERIFY(caller->wait(5000));
        QVERIFY(!delivered);
        QCOMPARE(failures, 1);
        QVERIFY(handlingTheSinksFailure);
        QCOMPARE(handledOn, QThread::currentThreadId());

        // The gate goes on serving calls.
        bool ran = false;
        const std::unique_ptr<QThread> next(
            QThread::create([&] { delivered = gate.run(generation, [&] { ran = true; }); }));
        next->start();
        QTRY_VERIFY(next->isFinished());
        QVERIFY(delivered && ran);
    }
};

QTEST_MAIN(tst_render_gate)
#include "tst_render_gate.moc"
