#include "Quarnthread.h"

#include "Formquarn.h"
#include "RenderGate.h"
#include "Uart.h"

#include <cstring>
#include <pthread.h>

namespace {

// Runs the channel calls of one pass under the pair's channel lock, unless the worker was asked to
// stop; returns false in that case.
template <typename Calls> bool withChannel(const QThread& worker, std::mutex& channelLock, Calls calls)
{
    std::lock_guard lock(channelLock);
    if (worker.isInterruptionRequested())
        return false;
    calls();
    return true;
}

} // namespace

void NameThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

TInThread::TInThread(TForm1* form, CUart* uart, ChannelLock channelLock,
                     std::shared_ptr<RenderGate> renderGate)
    : form(form), uart(uart), channelLock(std::move(channelLock)), renderGate(std::move(renderGate))
{
}

void TInThread::run()
{
    NameThread("inThread");
    while (!isInterruptionRequested()) {
        bool open = false;
        if (!withChannel(*this, *channelLock, [&] { open = uart->IsOpen(); }))
            break;
        if (open)
            ReceivePending();
        else
            msleep(kIdlePause.count());
    }
}

ZU_STATUS TInThread::ReceivePending()
{
    ZU_STATUS status = 0;
    const bool mayRead = withChannel(*this, *channelLock, [&] {
        status = uart->Read(buffer, kTransferBufferSize, count);
        // A failed read is the only sign that the device went away.
        if (status != 0)
            uart->CloseDevice();
    });
    if (mayRead && status == 0 && count != 0) {
        // Outside the channel lock: StopThreads must never wait for a call that waits for the UI.
        renderGate->run([this] { form->DisplayReceived(buffer, static_cast<std::int32_t>(count)); });
    }
    count = 0;
    return status;
}

TOutThread::TOutThread(CUart* uart, ChannelLock channelLock)
    : uart(uart), channelLock(std::move(channelLock))
{
}

void TOutThread::run()
{
    NameThread("outThread");
    while (!isInterruptionRequested()) {
        bool open = false;
        if (!withChannel(*this, *channelLock, [&] { open = uart->IsOpen(); }))
            break;
        if (open) {
            SendPending();
            waitForBytes();
        } else {
            msleep(kIdlePause.count());
        }
    }
    // A PushByte waiting for room must learn that nobody will drain the buffer any more.
    std::lock_guard lock(mutex);
    bufferTaken.notify_all();
}

void TOutThread::waitForBytes()
{
    std::unique_lock lock(mutex, kLockWait);
    if (lock.owns_lock())
        bytesPushed.wait_for(lock, kIdlePause, [&] { return count != 0 || isInterruptionRequested(); });
}

void TOutThread::Terminate()
{
    requestInterruption();
    std::lock_guard lock(mutex);
    bytesPushed.notify_all();
    bufferTaken.notify_all();
}

int TOutThread::PushByte(std::uint8_t byte)
{
    std::unique_lock lock(mutex, kLockWait);
    if (!lock.owns_lock())
        return 1;
    // A full buffer waits for the worker to take it rather than dropping typed bytes; it gives up
    // only when nothing will take it any more.
    while (count == kTransferBufferSize) {
        if (isInterruptionRequested() || isFinished() || !uart->IsOpen())
            return 1;
        bufferTaken.wait_for(lock, kLockWait);
    }
    buffer[count++] = byte;
    bytesPushed.notify_one();
    return 0;
}

ZU_STATUS TOutThread::SendPending()
{
    std::uint8_t block[kTransferBufferSize];
    std::uint32_t length = 0;
    {
        std::unique_lock lock(mutex, kLockWait);
        if (!lock.owns_lock())
            return 0;
        // The bytes are taken and the lock released before the write, so a slow write never
        // makes a key press wait or drop its byte.
        length = count;
        std::memcpy(block, buffer, length);
        count = 0;
        bufferTaken.notify_all();
    }
    ZU_STATUS status = 0;
    if (length != 0) {
        withChannel(*this, *channelLock, [&] {
            std::uint32_t written = 0;
            status = uart->Write(block, length, written);
        });
    }
    return status;
}
