/*
 * Exercises the transmit and receive workers against a fake driver library that records each call
 * as text such as "ZU_Write(H,3)". Before a test a fresh form opens the one fake device and the
 * recorded calls are thrown away, so the lists compared hold only what the test caused. Most tests
 * build a worker and call its single pass directly, which needs no waiting. The last one starts
 * the real threads and waits for them to close the channel. The driver object is shared by the
 * tests, so it is reset before each.
 */
#include "FakeZUkqio.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "LibraryModule.h"
#include "Quarnthread.h"
#include "RenderGate.h"
#include "TerminalView.h"
#include "WaitWithoutEvents.h"

#include <QtTest>
#include <algorithm>
#include <cstring>

namespace {

std::vector<std::string> callsNamed(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> named;
    // Searching backwards from position 0 can match only at the start of the call, so this is a
    // prefix test.
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(named),
                 [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    return named;
}

} // namespace

// Single worker passes, run on the test's own thread against the recording library.
class TransferPassesTest : public QObject {
    Q_OBJECT

    LibraryModule library;
    FakeDriver* driver = nullptr;
    std::unique_ptr<TForm1> form;
    ChannelLock channelLock = std::make_shared<std::mutex>();

private slots:
    void initTestCase()
    {
        auto access = reinterpret_cast<FakeDriverAccess>(library.resolve("fakeDriver"));
        QVERIFY(access);
        driver = access();
    }

    void init()
    {
        driver->reset();
        ZU_DEVICE_INFO device{};
        std::strcpy(device.description, "Fake A");
        driver->devices.push_back(device);
        form = std::make_unique<TForm1>();
        QCOMPARE(form->uartTerminal.EnumerateDevices(), 1u);
        QCOMPARE(form->uartTerminal.OpenDevice(0), ZU_STATUS(0));
        driver->takeCalls();
    }

    void cleanup()
    {
        // Workers hold pointers into the form, so they stop before the channel closes and the form
        // is destroyed. This also runs after tests that started no threads.
        form->StopThreads();
        form->uartTerminal.CloseDevice();
        form.reset();
    }

    void pushedBytesGoOutAsOneWrite()
    {
        TOutThread out(&form->uartTerminal, channelLock);
        QCOMPARE(out.SendPending(), ZU_STATUS(0));
        QVERIFY(driver->takeCalls().empty());
        for (std::uint8_t byte : {'a', 'b', 'c'})
            QCOMPARE(out.PushByte(byte), 0);
        QCOMPARE(out.SendPending(), ZU_STATUS(0));
        QCOMPARE(driver->takeCalls(), std::vector<std::string>{"ZU_Write(H,3)"});
        QCOMPARE(out.SendPending(), ZU_STATUS(0));
        QVERIFY(driver->takeCalls().empty());
    }

    void failedWriteStillEmptiesTheBuffer()
    {
        TOutThread out(&form->uartTerminal, channelLock);
        out.PushByte('x');
        out.PushByte('y');
        // The status is restored before the second pass, so bytes left in the buffer would go out
        // then and show up as a second write. The single recorded call covers both passes.
        driver->deviceStatus = ZU_IO_ERROR;
        QCOMPARE(out.SendPending(), ZU_STATUS(ZU_IO_ERROR));
        driver->deviceStatus = ZU_OK;
        QCOMPARE(out.SendPending(), ZU_STATUS(0));
        QCOMPARE(driver->takeCalls(), std::vector<std::string>{"ZU_Write(H,2)"});
    }

    void queuedBytesArriveInBlocksOfTheBufferSize()
    {
        TInThread in(form.get(), &form->uartTerminal, channelLock, std::make_shared<RenderGate>(form.get()));
        driver->queued = 5000;
        QCOMPARE(in.ReceivePending(), ZU_STATUS(0));
        QCOMPARE(form->ui->memoText->text().size(), 4096);
        QCOMPARE(in.ReceivePending(), ZU_STATUS(0));
        QCOMPARE(form->ui->memoText->text().size(), 5000);
        // The 5000 queued bytes split into one full block of 4096 and the remaining 904.
        QCOMPARE(callsNamed(driver->takeCalls(), "ZU_Read"),
                 (std::vector<std::string>{"ZU_Read(H,4096)", "ZU_Read(H,904)"}));
        // Nothing waiting: one queue query, no read, nothing rendered.
        QCOMPARE(in.ReceivePending(), ZU_STATUS(0));
        QCOMPARE(driver->takeCalls(), std::vector<std::string>{"ZU_GetQueueStatus(H)"});
        QCOMPARE(form->ui->memoText->text().size(), 5000);
    }

    void failedReadClosesTheChannelOnceAndRendersNothing()
    {
        driver->queued = 10;
        driver->queueStatus = ZU_DEVICE_LOST;
        form->StartThreads();
        QVERIFY(waitWithoutEvents([&] { return !form->uartTerminal.IsOpen(); }));
        // The workers idle on the closed channel until they are stopped.
        QThread::msleep(20);
        QVERIFY(form->inThread && form->inThread->isRunning());
        QVERIFY(form->outThread && form->outThread->isRunning());
        form->StopThreads();
        // The calls are taken before cleanup() closes the device, so the one close counted comes
        // from the workers or from stopping them.
        QCOMPARE(callsNamed(driver->takeCalls(), "ZU_Close").size(), std::size_t(1));
        QVERIFY(form->ui->memoText->text().isEmpty());
        QVERIFY(form->ui->memoHex->text().isEmpty());
    }
};

QTEST_MAIN(TransferPassesTest)
#include "TransferPassesTest.moc"
