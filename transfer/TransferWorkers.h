// SPDX-License-Identifier: MIT
#ifndef TRANSFERWORKERS_H
#define TRANSFERWORKERS_H

#include "ReceivedBlock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CUart;
class RenderGate;
class TInThread;
class TOutThread;

// A connection's pair of workers on the terminal channel: started, stopped, and let finish before
// the context they render into goes away. The running pair is kept in the two pointers given,
// which stay with their owner (the window's inThread and outThread).
class TransferWorkers : public QObject {
    Q_OBJECT
public:
    // Received blocks go to sink on context's thread; failed runs there when the sink throws.
    // clock is read at each start, so a clock put in its place later counts from the next one.
    TransferWorkers(CUart& uart, QPointer<TInThread>& inThread, QPointer<TOutThread>& outThread,
                    QObject* context, ReceivedSink sink, const ReadClock& clock,
                    std::function<void()> failed);
    // Stops the pair, drops a block still waiting for the context and waits for every stopped worker.
    ~TransferWorkers() override;

    void start();
    // Once it returns, neither worker touches the channel again; it never waits for a block
    // on its way to the context.
    void stop();
    // The number of the pair that serves now, counted from the first start; none while stopped, or
    // once the receive worker closed the channel (a lost device, not yet disconnected).
    std::optional<std::uint64_t> serving() const;

signals:
    // A read failed and the receive worker closed the channel; emitted from the worker's thread.
    void channelClosed();

private:
    CUart& uart;
    QPointer<TInThread>& inThread;
    QPointer<TOutThread>& outThread;
    const ReceivedSink sink;
    const ReadClock& clock;
    // Outlives this for the workers' sake.
    const std::shared_ptr<RenderGate> renderGate;
    // Every worker not yet gone.
    QList<QPointer<QThread>> workers;
    std::uint64_t starts = 0;
};

#endif
