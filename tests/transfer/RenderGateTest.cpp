// SPDX-License-Identifier: MIT
#include "RenderGate.h"

#include <QtTest>
#include <atomic>
#include <memory>

// The hand-over of a worker's call to the thread of its context object.
class RenderGateTest : public QObject {
    Q_OBJECT

private slots:
    void callRunsOnTheContextThreadBeforeRunReturns()
    {
        QObject context;
        RenderGate gate(&context);
        std::atomic<bool> returned{false};
        std::atomic<bool> returnedBeforeCall{false};
        Qt::HANDLE ranOn = nullptr;
        bool delivered = false;
        const std::unique_ptr<QThread> caller(QThread::create([&] {
            delivered = gate.run([&] {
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
        RenderGate gate(&context);
        bool ran = false;
        bool delivered = true;
        const std::unique_ptr<QThread> caller(
            QThread::create([&] { delivered = gate.run([&] { ran = true; }); }));
        caller->start();
        QThread::msleep(50);
        gate.close();
        QVERIFY(caller->wait(5000));
        // The call that was posted finds the gate closed.
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
        QVERIFY(!ran);
    }
};

QTEST_MAIN(RenderGateTest)
#include "RenderGateTest.moc"
