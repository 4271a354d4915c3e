// SPDX-License-Identifier: MIT
#ifndef QUARNTHREAD_H
#define QUARNTHREAD_H

#include "ReceivedBlock.h"
#include "ZUkqio.h"

#include <QThread>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CUart;
class RenderGate;

constexpr std::size_t kTransferBufferSize = 4096;
constexpr std::chrono::milliseconds kLockWait{100};
constexpr std::chrono::milliseconds kIdlePause{1};
// How long the transmit worker rests when the line took nothing and the library did not wait for
// it, so a stalled line never makes it spin.
constexpr std::chrono::milliseconds kStallPause{10};

// Receive worker: polls the terminal channel and hands every block to the sink through the gate.
class TInThread : public QThread {
    Q_OBJECT
public:
    TInThread(ReceivedSink sink, CUart* uart, std::shared_ptr<RenderGate> renderGate, ReadClock clock);
    ~TInThread() override;

    ZU_STATUS ReceivePending();
    // Asks the worker to end; returns at once.
    void Terminate();
    // Returns once the worker has left the channel for good; after Terminate.
    void WaitOutOfChannel();

signals:
    // A read failed and the worker closed the channel; emitted from the worker's thread.
    void channelClosed();

protected:
    void run() override;

private:
    std::uint8_t buffer[kTransferBufferSize];
    std::uint32_t count = 0;
    const ReceivedSink sink;
    CUart* const uart;
    const std::shared_ptr<RenderGate> renderGate;
    // This worker's blocks are rendered only until the next connection's worker starts.
    const std::uint64_t generation;
    const ReadClock clock;
    // Held across the channel calls of a pass (see WaitOutOfChannel).
    std::mutex channelLock;
};

// Transmit worker: owns the transmit buffer that the UI thread fills and writes it to the channel.
class TOutThread : public QThread {
    Q_OBJECT
public:
    explicit TOutThread(CUart* uart);
    ~TOutThread() override;

    // 0 when stored; 1 when the buffer is full and nothing will drain it any more. A full
    // buffer otherwise waits for the worker to take bytes.
    int PushByte(std::uint8_t byte);
    // Stores as many of the bytes as there is room for, in one step and without waiting; returns
    // how many.
    std::uint32_t PushBytes(const std::uint8_t* bytes, std::uint32_t count);
    // Bytes PushByte can store now without waiting.
    std::uint32_t Room();
    ZU_STATUS SendPending();
    // Asks the worker to end and wakes it if it is waiting; returns at once.
    void Terminate();
    // Returns once the worker has left the channel for good; after Terminate.
    void WaitOutOfChannel();

signals:
    // The line took bytes, so the buffer has room again; emitted from the worker's thread.
    void roomMade();

protected:
    void run() override;

private:
    void waitForWork();

    std::uint8_t buffer[kTransferBufferSize];
    std::uint32_t count = 0;
    CUart* const uart;
    // Guards buffer and count; never held across a channel call.
    std::mutex mutex;
    std::condition_variable bytesPushed;
    std::condition_variable bufferTaken;
    // Worker's own: the last write took nothing without reporting a failure.
    bool lineStalled = false;
    std::mutex channelLock;
};

// Names the calling thread as debuggers and thread lists show it.
void NameThread(const char* name);

#endif
