// SPDX-License-Identifier: MIT
#include "FakeLibrary.h"
#include "Quarnthread.h"
#include "RenderGate.h"
#include "TransferRig.h"
#include "WaitWithoutEvents.h"

#include <QtTest>
#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Keeps the recorded calls that begin with prefix, in their order. Searching backwards from
// position 0 can match only at the very start, so this is a plain prefix test. It lets a test
// compare its writes or reads while ignoring the status queries recorded between them.
std::vector<std::string> callsNamed(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> named;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(named),
                 [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    return named;
}

} // namespace

// Single worker passes, run on the test's own thread against the recording library.
class tst_transfer_passes : public QObject {
    Q_OBJECT

    FakeLibrary library{FAKE_LIBRARY};
    // Borrowed from library and shared by all the tests here, so init() resets it before each one.
    FakeDriver* driver = nullptr;
    std::unique_ptr<TransferRig> rig;

private slots:
    void initTestCase()
    {
        driver = library.driver();
        QVERIFY(driver);
    }

    void init()
    {
        driver->reset();
        ZU_DEVICE_INFO device{};
        std::strcpy(device.description, "Fake A");
        driver->devices.push_back(device);
        rig = std::make_unique<TransferRig>();
        QCOMPARE(rig->uartTerminal.EnumerateDevices(), 1u);
        QCOMPARE(rig->uartTerminal.OpenDevice(0), ZU_STATUS(0));
        // Drops the record of enumerating and opening, so that a test can compare the whole list
        // of calls with just what it caused itself.
        driver->takeCalls();
    }

    // The workers use the device and belong to the rig, so they are stopped before the device is
    // closed and the rig destroyed.
    void cleanup()
    {
        rig->StopThreads();
        rig->uartTerminal.CloseDevice();
        rig.reset();
    }

    // A pass with nothing buffered succeeds without touching the library, both before the first
    // byte and after the buffer has gone out.
    void pushedBytesGoOutAsOneWrite()
    {
        TOutThread out(&rig->uartTerminal);
        QCOMPARE(out.SendPending(), ZU_STATUS(0));
        QVERIFY(driver->takeCalls().empty());
        for (std::uint8_t byte : {'a', 'b', 'c'})
            QCOMPARE(out.PushByte(byte), 0);
        QCOMPARE(out.SendPending(), ZU_STATUS(0));
        QCOMPARE(driver->takeCalls(), std::vector<std::string>{"ZU_Write(H,3)"});
        QCOMPARE(out.SendPending(), ZU_STATUS(0));
        QVERIFY(driver->takeCalls().empty());
    }

    // The bytes of a failed write are given up, not retried: the second pass succeeds, yet the
    // record holds only the one write of 2 bytes.
    void failedWriteStillEmptiesTheBuffer()
    {
        TOutThread out(&rig->uartTerminal);
        out.PushByte('x');
        out.PushByte('y');
        driver->deviceStatus = ZU_IO_ERROR;
        QCOMPARE(out.SendPending(), ZU_STATUS(ZU_IO_ERROR));
        driver->deviceStatus = ZU_OK;
        QCOMPARE(out.SendPending(), ZU_STATUS(0));
        QCOMPARE(driver->takeCalls(), std::vector<std::string>{"ZU_Write(H,2)"});
    }

    // Of six bytes the line takes "abcd", so "ef" still occupies two places and 'g' joins behind
    // it. A write that takes nothing is no error and loses nothing: the 3 bytes are offered again
    // whole, which gives requests of 6, 3 and 3.
    void partWrittenBlockKeepsTheRestInOrder()
    {
        TOutThread out(&rig->uartTerminal);
        for (std::uint8_t byte : {'a', 'b', 'c', 'd', 'e', 'f'})
            out.PushByte(byte);
        driver->writeLimit = 4;
        QCOMPARE(out.SendPending(), ZU_STATUS(0));
        QCOMPARE(out.Room(), std::uint32_t(kTransferBufferSize - 2));
        out.PushByte('g');
        driver->writeLimit = 0;
        QCOMPARE(out.SendPending(), ZU_STATUS(0));
        driver->writeLimit = 100;
        QCOMPARE(out.SendPending(), ZU_STATUS(0));
        QCOMPARE(out.Room(), std::uint32_t(kTransferBufferSize));
        QCOMPARE(driver->written, std::string("abcdefg"));
        QCOMPARE(callsNamed(driver->takeCalls(), "ZU_Write"),
                 (std::vector<std::string>{"ZU_Write(H,6)", "ZU_Write(H,3)", "ZU_Write(H,3)"}));
    }

    void fullBufferDrainsInWritesOfWhatTheLineTakes()
    {
        driver->writeLimit = 1000;
        rig->StartThreads();
        QByteArray sent;
        // The letters repeat every 26 bytes and a write takes at most 1000, which is no multiple
        // of 26, so two full writes in the wrong order would show in the comparison.
        for (int i = 0; i < 3 * int(kTransferBufferSize); ++i)
            sent += char('A' + i % 26);
        // The window queues what the buffer has no room for and goes on.
        rig->sendPath.offer(sent);
        // Waiting here also runs the event loop, through which the send path refills the buffer
        // from its queue. The worker is writing meanwhile, hence writtenSoFar() and not the bare
        // field.
        QTRY_COMPARE(QByteArray::fromStdString(driver->writtenSoFar()).size(), sent.size());
        QCOMPARE(QByteArray::fromStdString(driver->writtenSoFar()), sent);
    }

    // One step stores what fits and reports it; the rest is the caller's to keep.
    void bulkPushStoresWhatFits()
    {
        TOutThread out(&rig->uartTerminal);
        const std::vector<std::uint8_t> bytes(kTransferBufferSize, 'x');
        QCOMPARE(out.PushBytes(bytes.data(), 10), 10u);
        // Asks for a full buffer's worth with 10 bytes already stored, so the count returned is 10
        // short. Once full, a push returns 0.
        QCOMPARE(out.PushBytes(bytes.data(), std::uint32_t(bytes.size())),
                 std::uint32_t(kTransferBufferSize - 10));
        QCOMPARE(out.Room(), 0u);
        QCOMPARE(out.PushBytes(bytes.data(), 1), 0u);
    }

    void queuedBytesArriveInBlocksOfTheBufferSize()
    {
        // Each read asks the clock once, after the bytes are in.
        std::vector<std::chrono::system_clock::time_point> readTimes;
        std::chrono::system_clock::time_point now{std::chrono::seconds(1000)};
        // Steps 7 ms before it answers, so the first reading is 1000.007 s and the second 1000.014
        // s. A further reading per block would shift the second time and fail the comparison.
        const auto clock = [&] {
            now += std::chrono::milliseconds(7);
            return now;
        };
        TInThread in(
            [&](const ReceivedBlock& block) {
                readTimes.push_back(block.readAt);
                // Rendering takes its time from the rig's clock, since asking the counted one
                // would advance it.
                rig->render.display(block.bytes, block.count, rig->readClock());
            },
            &rig->uartTerminal, std::make_shared<RenderGate>(&rig->context, [] {}), clock);
        driver->queued = 5000;
        // Called on the thread of the gate's context, so the block is already rendered when the
        // pass returns. The 5000 bytes take two passes, 4096 and then 904.
        QCOMPARE(in.ReceivePending(), ZU_STATUS(0));
        QCOMPARE(rig->memoText.text().size(), 4096);
        QCOMPARE(in.ReceivePending(), ZU_STATUS(0));
        QCOMPARE(rig->memoText.text().size(), 5000);
        const std::chrono::system_clock::time_point first{std::chrono::milliseconds(1000007)};
        QVERIFY(readTimes == (std::vector{first, first + std::chrono::milliseconds(7)}));
        QCOMPARE(callsNamed(driver->takeCalls(), "ZU_Read"),
                 (std::vector<std::string>{"ZU_Read(H,4096)", "ZU_Read(H,904)"}));
        // Nothing waiting: one queue query, no read, nothing rendered.
        QCOMPARE(in.ReceivePending(), ZU_STATUS(0));
        QCOMPARE(driver->takeCalls(), std::vector<std::string>{"ZU_GetQueueStatus(H)"});
        QCOMPARE(rig->memoText.text().size(), 5000);
        QCOMPARE(readTimes.size(), std::size_t(2));
    }

    void blockOfAStoppedWorkerIsDroppedOnceTheNextWorkerExists()
    {
        const auto gate = std::make_shared<RenderGate>(&rig->context, [] {});
        QByteArray rendered;
        const auto sinkNamed = [&](char name) {
            return
                [&rendered, name](const ReceivedBlock& block) { rendered += QByteArray(block.count, name); };
        };
        // The order of construction matters: creating the second worker is what makes the first
        // one's blocks outdated.
        TInThread old(sinkNamed('o'), &rig->uartTerminal, gate, &std::chrono::system_clock::now);
        TInThread next(sinkNamed('n'), &rig->uartTerminal, gate, &std::chrono::system_clock::now);
        driver->queued = 3;
        // The pass still reads its 3 bytes and reports success; only the rendering is dropped.
        QCOMPARE(old.ReceivePending(), ZU_STATUS(0));
        QCOMPARE(rendered, QByteArray());
        driver->queued = 2;
        QCOMPARE(next.ReceivePending(), ZU_STATUS(0));
        QCOMPARE(rendered, QByteArray("nn"));
    }

    void throwingSinkReleasesTheWorker()
    {
        std::atomic<int> failures{0};
        const auto gate = std::make_shared<RenderGate>(&rig->context, [&] { ++failures; });
        TInThread in([](const ReceivedBlock&) { throw std::bad_alloc(); }, &rig->uartTerminal, gate,
                     &std::chrono::system_clock::now);
        {
            std::lock_guard lock(driver->mutex);
            driver->queued = 3 * kTransferBufferSize;
        }
        in.start();
        // Each block fails and the worker goes on to the next.
        QTRY_COMPARE(failures.load(), 3);
        in.Terminate();
        in.WaitOutOfChannel();
        QVERIFY(in.wait(5000));
        // Counted again after the thread has ended: an emptied queue has brought no fourth
        // failure.
        QCOMPARE(failures.load(), 3);
    }

    void settingOnTheUiThreadNeverReachesAHandleClosedByTheWorker()
    {
        // Each setting takes a while in the library, so the worker's close after its failed read
        // comes while one is on its way.
        driver->settingDelay = std::chrono::milliseconds(2);
        rig->StartThreads();
        // Puts one setting on record before the device is lost, however soon the worker then
        // closes it.
        rig->uartTerminal.SetBaudRate(9600);
        {
            // The workers are already running and read this status, so it changes under the
            // driver's lock.
            std::lock_guard lock(driver->mutex);
            driver->queueStatus = ZU_DEVICE_LOST;
        }
        // The device may close between the check and the setting, which is the overlap wanted
        // here. The limit of 1000 keeps the loop finite.
        for (int call = 0; call < 1000 && rig->uartTerminal.IsOpen(); ++call)
            rig->uartTerminal.SetBaudRate(9600);
        // No events are handled while waiting, so the close has to come from the worker without
        // help from this thread.
        QVERIFY(waitWithoutEvents([&] { return !rig->uartTerminal.IsOpen(); }));
        rig->StopThreads();
        const std::vector<std::string> calls = driver->takeCalls();
        const auto close = std::find(calls.begin(), calls.end(), "ZU_Close(H)");
        QVERIFY(close != calls.end());
        QCOMPARE(std::count(calls.begin(), calls.end(), "ZU_Close(H)"), 1);
        QVERIFY(std::count(calls.begin(), close, "ZU_SetBaudRate(H,9600)") >= 1);
        // Calls that pass the handle are recorded with "(H", so none may follow the close,
        // whichever function it is.
        QVERIFY(std::none_of(close + 1, calls.end(),
                             [](const std::string& call) { return call.find("(H") != std::string::npos; }));
    }

    // The queue query fails although 10 bytes are waiting, so the worker closes the device without
    // rendering them. The values are set before the workers start and need no lock.
    void failedReadClosesTheChannelOnceAndRendersNothing()
    {
        driver->queued = 10;
        driver->queueStatus = ZU_DEVICE_LOST;
        rig->StartThreads();
        QVERIFY(waitWithoutEvents([&] { return !rig->uartTerminal.IsOpen(); }));
        // The workers idle on the closed channel until they are stopped.
        QThread::msleep(20);
        QVERIFY(rig->inThread && rig->inThread->isRunning());
        QVERIFY(rig->outThread && rig->outThread->isRunning());
        rig->StopThreads();
        // The pause gave both workers time for further passes on the closed channel, and stopping
        // them followed; neither may add a second close.
        QCOMPARE(callsNamed(driver->takeCalls(), "ZU_Close").size(), std::size_t(1));
        QVERIFY(rig->memoText.text().isEmpty());
        QVERIFY(rig->memoHex.text().isEmpty());
    }
};

QTEST_MAIN(tst_transfer_passes)
#include "tst_transfer_passes.moc"
