// SPDX-License-Identifier: MIT
#include "TransferWorkers.h"

#include "Quarnthread.h"
#include "RenderGate.h"
#include "Uart.h"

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

TransferWorkers::TransferWorkers(CUart& uart, QPointer<TInThread>& inThread, QPointer<TOutThread>& outThread,
                                 QObject* context, ReceivedSink sink, const ReadClock& clock,
                                 std::function<void()> failed)
    : uart(uart), inThread(inThread), outThread(outThread), sink(std::move(sink)), clock(clock),
      renderGate(std::make_shared<RenderGate>(context, std::move(failed)))
{
}

TransferWorkers::~TransferWorkers()
{
    stop();
    // A block still waiting for the context is dropped rather than rendered into a dead one.
    renderGate->close();
    for (const QPointer<QThread>& worker : std::as_const(workers)) {
        if (worker) {
            worker->wait();
            delete worker.data();
        }
    }
}

void TransferWorkers::start()
{
    inThread = new TInThread(sink, &uart, renderGate, clock);
    connect(inThread, &TInThread::channelClosed, this, &TransferWorkers::channelClosed,
            Qt::DirectConnection);
    startWorker(inThread.data());
    outThread = new TOutThread(&uart);
    startWorker(outThread.data());
    workers.removeAll(nullptr);
    workers << inThread.data() << outThread.data();
    ++starts;
}

void TransferWorkers::stop()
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
}

std::optional<std::uint64_t> TransferWorkers::serving() const
{
    if (!outThread || !uart.IsOpen())
        return std::nullopt;
    return starts;
}
