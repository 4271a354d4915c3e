// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "Quarnthread.h"
#include "TransmitQueue.h"

namespace {

template <typename Worker> Worker* startWorker(Worker* worker)
{
    // Asked for from the worker's own thread as it ends, after the worker's other reactions to its
    // end; a queued connection would have Qt look the worker up once more after them.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater, Qt::DirectConnection);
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
    // A file chosen for sending while disconnected goes now.
    FeedTransmitBuffer();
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
    typedBeforeSend = 0;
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
