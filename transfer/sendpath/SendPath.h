// SPDX-License-Identifier: MIT
#ifndef SENDPATH_H
#define SENDPATH_H

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>

class SendSource;
class TOutThread;
class TransmitQueue;

// The one way bytes go to the device. Everything offered here reaches the transmit worker in the
// order it was offered, as fast as its buffer makes room, and nothing else feeds the worker.
// Loose bytes (typed keys, a paste; a console's answers, a send bar's lines, a share client's
// bytes) queue behind each other. A source (a file being sent; a protocol transfer) owns the
// stream while it runs: what was offered before it goes first, what is offered during it waits
// until it has ended.
class SendPath : public QObject {
    Q_OBJECT
public:
    SendPath();
    ~SendPath() override;

    // Bytes go out only while a worker is attached; until then they wait.
    void attach(const QPointer<TOutThread>& worker);
    // The worker is stopping: the bytes still waiting were for its connection only.
    void detach();
    bool isAttached() const { return !worker.isNull(); }

    // Where an offer ends in the stream of all bytes offered.
    using Position = std::uint64_t;
    Position offer(const QByteArray& bytes);
    // True while bytes before that position still wait to be handed to the worker: a repeating
    // sender skips a turn rather than pile up behind a device that does not read.
    bool isQueued(Position end) const;
    // source outlives its run, which lasts until endSource(). An exclusive source (a protocol
    // transfer, whose stream any other byte would break) has what is offered during it dropped.
    void beginSource(SendSource& source, bool exclusive = false);
    void endSource();
    bool hasSource() const { return source != nullptr; }
    // What is offered now is dropped, so typing is not echoed either.
    bool isExclusive() const { return exclusive; }
    // Bytes handed to the worker that the device has not taken yet.
    std::uint32_t inBuffer() const;

    // Hands waiting bytes to the worker as far as its buffer has room, never waiting. A source
    // calls it again when a pause of its own is over.
    void feed();

signals:
    // The source could give no more bytes; it is still the source until endSource().
    void sourceFailed();
    // The device has taken all of the source.
    void sourceDone();
    // Every loose byte that waited has gone to the worker, or was dropped by a detach.
    void queueEmptied();

private:
    const std::unique_ptr<TransmitQueue> queue;
    QPointer<TOutThread> worker;
    SendSource* source = nullptr;
    bool exclusive = false;
    // Of the queued bytes, those offered before the source: they go ahead of it.
    qsizetype aheadOfSource = 0;
};

#endif
