// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "Quarnthread.h"
#include "TransmitQueue.h"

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
    inThread = new TInThread([this](const ReceivedBlock& block) { ReceiveBlock(block); }, &uartTerminal,
                             renderGate, readClock);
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
    transmitQueue->clear();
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
    if (!outThread)
        return;
    // One push per queued piece: a long paste pays one lock and one wake-up per buffer's worth.
    while (!transmitQueue->isEmpty()) {
        const QByteArrayView piece = transmitQueue->front();
        const std::uint32_t stored = outThread->PushBytes(
            reinterpret_cast<const std::uint8_t*>(piece.data()), static_cast<std::uint32_t>(piece.size()));
        transmitQueue->drop(stored);
        if (stored < piece.size())
            return;
    }
}
