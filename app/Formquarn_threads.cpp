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
    channelLock = std::make_shared<std::mutex>();
    inThread = startWorker(new TInThread(this, &uartTerminal, channelLock, renderGate));
    outThread = startWorker(new TOutThread(&uartTerminal, channelLock));
    workers.removeAll(nullptr);
    workers << inThread.data() << outThread.data();
}

void TForm1::StopThreads()
{
    if (inThread) {
        inThread->requestInterruption();
        inThread = nullptr;
    }
    if (outThread) {
        outThread->Terminate();
        outThread = nullptr;
    }
    // Whatever pass a worker is in, its channel calls end before this lock is free again, and
    // any pass after that sees the stop request first.
    if (channelLock) {
        std::lock_guard wait(*channelLock);
    }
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
