#ifndef QUARNTHREAD_H
#define QUARNTHREAD_H

#include "ZUkqio.h"

#include <QThread>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class CUart;
class RenderGate;
class TForm1;

constexpr std::size_t kTransferBufferSize = 4096;
constexpr std::chrono::milliseconds kLockWait{100};
constexpr std::chrono::milliseconds kIdlePause{1};

// Serialises the workers' channel calls against StopThreads: a worker makes the calls of a pass
// under this lock and only after checking, under it, that it has not been asked to stop. So once
// StopThreads has taken and released it, no worker of that pair touches the channel again.
using ChannelLock = std::shared_ptr<std::mutex>;

// Receive worker: polls the terminal channel and hands every block to the window's rendering.
class TInThread : public QThread {
    Q_OBJECT
public:
    TInThread(TForm1* form, CUart* uart, ChannelLock channelLock, std::shared_ptr<RenderGate> renderGate);

    ZU_STATUS ReceivePending();

protected:
    void run() override;

private:
    std::uint8_t buffer[kTransferBufferSize];
    std::uint32_t count = 0;
    TForm1* const form;
    CUart* const uart;
    const ChannelLock channelLock;
    const std::shared_ptr<RenderGate> renderGate;
};

// Transmit worker: owns the transmit buffer that the UI thread fills and writes it to the channel.
class TOutThread : public QThread {
    Q_OBJECT
public:
    TOutThread(CUart* uart, ChannelLock channelLock);

    // 0 when stored; 1 when the byte could not be stored (lock not obtained in time, or the buffer
    // full while the channel can no longer drain it).
    int PushByte(std::uint8_t byte);
    ZU_STATUS SendPending();
    // Asks the worker to end and wakes it if it is waiting for bytes.
    void Terminate();

protected:
    void run() override;

private:
    void waitForBytes();

    std::uint8_t buffer[kTransferBufferSize];
    std::uint32_t count = 0;
    CUart* const uart;
    const ChannelLock channelLock;
    std::timed_mutex mutex;
    std::condition_variable_any bytesPushed;
    std::condition_variable_any bufferTaken;
};

// Names the calling thread as debuggers and thread lists show it.
void NameThread(const char* name);

#endif
