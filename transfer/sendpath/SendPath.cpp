// SPDX-License-Identifier: MIT
#include "SendPath.h"

#include "Quarnthread.h"
#include "SendSource.h"
#include "TransmitQueue.h"

#include <algorithm>

SendPath::SendPath() : queue(std::make_unique<TransmitQueue>()) {}

SendPath::~SendPath() = default;

void SendPath::attach(const QPointer<TOutThread>& worker)
{
    this->worker = worker;
    connect(worker.data(), &TOutThread::roomMade, this, &SendPath::feed, Qt::QueuedConnection);
    // What waited for a worker goes now.
    feed();
}

void SendPath::detach()
{
    const bool hadQueued = !queue->isEmpty();
    worker = nullptr;
    queue->clear();
    aheadOfSource = 0;
    if (hadQueued)
        emit queueEmptied();
}

SendPath::Position SendPath::offer(const QByteArray& bytes)
{
    // A long paste drains at the line's pace while the window goes on; keys typed meanwhile
    // queue behind it.
    if (!exclusive)
        queue->append(bytes);
    const Position end = queue->leftCount() + std::uint64_t(queue->size());
    feed();
    return end;
}

bool SendPath::isQueued(Position end) const
{
    return queue->leftCount() < end;
}

void SendPath::beginSource(SendSource& source, bool exclusive)
{
    this->source = &source;
    this->exclusive = exclusive;
    aheadOfSource = queue->size();
    feed();
}

void SendPath::endSource()
{
    source = nullptr;
    exclusive = false;
    aheadOfSource = 0;
    // What was offered during the source waited for it; queued, as the source may end inside a feed.
    QMetaObject::invokeMethod(this, &SendPath::feed, Qt::QueuedConnection);
}

std::uint32_t SendPath::inBuffer() const
{
    return worker ? static_cast<std::uint32_t>(kTransferBufferSize) - worker->Room() : 0;
}

void SendPath::feed()
{
    if (!worker)
        return;
    const bool hadQueued = !queue->isEmpty();
    qsizetype ahead = source ? aheadOfSource : queue->size();
    while (ahead > 0) {
        const QByteArrayView piece = queue->front().first(std::min(ahead, queue->front().size()));
        // One push per queued piece: a long paste pays one lock and one wake-up per buffer's worth.
        const std::uint32_t stored = worker->PushBytes(reinterpret_cast<const std::uint8_t*>(piece.data()),
                                                       static_cast<std::uint32_t>(piece.size()));
        queue->drop(stored);
        ahead -= stored;
        if (source)
            aheadOfSource -= stored;
        if (stored < piece.size())
            return;
    }
    if (hadQueued && queue->isEmpty())
        emit queueEmptied();
    if (!source)
        return;
    std::uint8_t piece[kTransferBufferSize];
    const qint64 length = source->take(piece, worker->Room(), inBuffer());
    if (length < 0) {
        emit sourceFailed();
        return;
    }
    // Only this thread fills the buffer, so the room found above is still there.
    worker->PushBytes(piece, static_cast<std::uint32_t>(length));
    if (source->done(inBuffer()))
        emit sourceDone();
}
