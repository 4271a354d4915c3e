// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "Quarnthread.h"

namespace {

template <typename Worker> Worker* startWorker(Worker* worker)
{
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::LowPriority);
    return worker;
}

} // namespace

void TForm1::StartThreads()
{
    const auto display = [this](const std::uint8_t* bytes, std::int32_t count) {
        DisplayReceived(bytes, count);
    };
    inThread = new TInThread(display, &uartTerminal, renderGate);
    // The timer may rest; a lost device must still be noticed on its next tick.
    connect(inThread, &TInThread::channelClosed, this, &TForm1::WakeTimer1, Qt::QueuedConnection);
    startWorker(inThread.data());
    outThread = new TOutThread(&uartTerminal);
    connect(outThread, &TOutThread::roomMade, this, &TForm1::FeedTransmitBuffer, Qt::QueuedConnection);
    startWorker(outThread.data());
    workers.removeAll(nullptr);
    workers << inThread.data() << outThread.data();
}

void TForm1::StopThreads()
{
    // Both are asked first, so their last passes end side by side; once each has been waited
    // out of its channel, neither touches the channel again. Workers are deleted only by this
    // thread's event loop, so both pointers hold until then.
    if (inThread)
        inThread->Terminate();
    if (outThread)
        outThread->Terminate();
    if (inThread)
        inThread->WaitOutOfChannel();
    if (outThread)
        outThread->WaitOutOfChannel();
    inThread = nullptr;
    outThread = nullptr;
    // What was typed or pasted for this connection must not go out on the next one.
    transmitQueue.clear();
}

void TForm1::FinishStoppedWorkers()
{
    for (const QPointer<QThread>& worker : std::as_const(workers)) {
        if (worker) {
            worker->wait();
            delete worker.data();
        }
    }
    workers.clear();
}

void TForm1::FeedTransmitBuffer()
{
    if (!outThread || transmitQueue.isEmpty())
        return;
    // Only this thread fills the buffer, so the room found here is there for every push.
    const qsizetype fits = std::min<qsizetype>(outThread->Room(), transmitQueue.size());
    for (qsizetype i = 0; i < fits; ++i)
        outThread->PushByte(std::uint8_t(transmitQueue.at(i)));
    transmitQueue.remove(0, fits);
}
