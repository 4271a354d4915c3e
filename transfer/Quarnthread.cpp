// SPDX-License-Identifier: MIT
#include "Quarnthread.h"

#include "HappensBefore.h"
#include "RenderGate.h"
#include "Uart.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>

namespace {

// A worker makes the channel calls of a pass under its channel lock, and only after checking,
// under it, that it has not been asked to stop; returns false in that case. So once the lock has
// been taken and released after the stop request, that worker never touches the channel again.
template <typename Calls> bool withChannel(const QThread& worker, std::mutex& channelLock, Calls calls)
{
    std::lock_guard lock(channelLock);
    if (worker.isInterruptionRequested())
        return false;
    calls();
    return true;
}

void leaveChannel(std::mutex& channelLock)
{
    std::lock_guard wait(channelLock);
}

// A worker's end is known to its deleter only through Qt's own locks; the mark is made on the
// worker's thread from its finished signal, so the connections made after this one (a deleteLater)
// come after it, and the destructor takes it up.
void markEndForDeleter(QThread& worker)
{
    QObject::connect(
        &worker, &QThread::finished, &worker, [&worker] { HappensBefore(&worker); }, Qt::DirectConnection);
}

} // namespace

void NameThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

TInThread::TInThread(ReceivedSink sink, CUart* uart, std::shared_ptr<RenderGate> renderGate, ReadClock clock)
    : sink(std::move(sink)), uart(uart), renderGate(std::move(renderGate)),
      generation(this->renderGate->newGeneration()), clock(std::move(clock))
{
    markEndForDeleter(*this);
}

TInThread::~TInThread()
{
    HappensAfter(this);
}

void TInThread::run()
{
    NameThread("inThread");
    while (!isInterruptionRequested()) {
        bool open = false;
        if (!withChannel(*this, channelLock, [&] { open = uart->IsOpen(); }))
            break;
        // The read itself waits in the library until bytes come, so an open channel needs no pause.
        if (open)
            ReceivePending();
        else
            msleep(kIdlePause.count());
    }
}

ZU_STATUS TInThread::ReceivePending()
{
    ZU_STATUS status = 0;
    const bool mayRead = withChannel(*this, channelLock, [&] {
        status = uart->Read(buffer, kTransferBufferSize, count);
        // A failed read is the only sign that the device went away.
        if (status != 0)
            uart->CloseDevice();
    });
    if (mayRead && status != 0)
        emit channelClosed();
    if (mayRead && status == 0 && count != 0) {
        // Outside the channel lock: StopThreads must never wait for a call that waits for the UI.
        const ReceivedBlock block{buffer, static_cast<std::int32_t>(count), clock()};
        renderGate->run(generation, [this, &block] { sink(block); });
    }
    count = 0;
    return status;
}

void TInThread::Terminate()
{
    requestInterruption();
}

void TInThread::WaitOutOfChannel()
{
    leaveChannel(channelLock);
}

TOutThread::TOutThread(CUart* uart) : uart(uart)
{
    markEndForDeleter(*this);
}

TOutThread::~TOutThread()
{
    HappensAfter(this);
}

void TOutThread::run()
{
    NameThread("outThread");
    while (!isInterruptionRequested()) {
        bool open = false;
        if (!withChannel(*this, channelLock, [&] { open = uart->IsOpen(); }))
            break;
        if (open) {
            SendPending();
            waitForWork();
        } else {
            msleep(kIdlePause.count());
        }
    }
    // A PushByte waiting for room must learn that nobody will drain the buffer any more.
    std::lock_guard lock(mutex);
    bufferTaken.notify_all();
}

void TOutThread::waitForWork()
{
    std::unique_lock lock(mutex);
    // A remainder goes out again at once: the library's write waits for the line itself.
    if (lineStalled)
        bytesPushed.wait_for(lock, kStallPause, [&] { return isInterruptionRequested(); });
    else
        bytesPushed.wait(lock, [&] { return count != 0 || isInterruptionRequested(); });
}

void TOutThread::Terminate()
{
    requestInterruption();
    std::lock_guard lock(mutex);
    bytesPushed.notify_all();
    bufferTaken.notify_all();
}

void TOutThread::WaitOutOfChannel()
{
    leaveChannel(channelLock);
}

int TOutThread::PushByte(std::uint8_t byte)
{
    std::unique_lock lock(mutex);
    // A full buffer waits for the worker to take bytes rather than dropping typed ones; it gives
    // up only when nothing will take them any more.
    while (count == kTransferBufferSize) {
        if (isInterruptionRequested() || !isRunning() || !uart->IsOpen())
            return 1;
        bufferTaken.wait_for(lock, kLockWait);
    }
    buffer[count++] = byte;
    bytesPushed.notify_one();
    return 0;
}

std::uint32_t TOutThread::PushBytes(const std::uint8_t* bytes, std::uint32_t count)
{
    std::lock_guard lock(mutex);
    const std::uint32_t stored = std::min<std::uint32_t>(count, kTransferBufferSize - this->count);
    if (stored == 0)
        return 0;
    std::memcpy(buffer + this->count, bytes, stored);
    this->count += stored;
    bytesPushed.notify_one();
    return stored;
}

std::uint32_t TOutThread::Room()
{
    std::lock_guard lock(mutex);
    return kTransferBufferSize - count;
}

ZU_STATUS TOutThread::SendPending()
{
    std::uint8_t block[kTransferBufferSize];
    std::uint32_t length = 0;
    {
        // The bytes are copied and the lock released before the write, so a slow write never
        // makes a key press wait.
        std::lock_guard lock(mutex);
        length = count;
        std::memcpy(block, buffer, length);
    }
    lineStalled = false;
    if (length == 0)
        return 0;
    ZU_STATUS status = 0;
    std::uint32_t written = 0;
    if (!withChannel(*this, channelLock, [&] { status = uart->Write(block, length, written); }))
        return 0;
    // Only a failed write drops what is pending; what the line did not take stays at the front,
    // ahead of the bytes pushed during the write.
    std::uint32_t taken = 0;
    {
        std::lock_guard lock(mutex);
        taken = status != 0 ? count : std::min(written, length);
        std::memmove(buffer, buffer + taken, count - taken);
        count -= taken;
        bufferTaken.notify_all();
    }
    lineStalled = status == 0 && taken == 0;
    if (taken != 0)
        emit roomMade();
    return status;
}
