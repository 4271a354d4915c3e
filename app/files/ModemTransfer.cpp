// SPDX-License-Identifier: MIT
#include "ModemTransfer.h"

#include "ModemEngine.h"
#include "ReceiveRoute.h"
#include "SendPath.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <utility>

ModemTransfer::ModemTransfer(std::unique_ptr<ModemEngine> engine, SendPath& sendPath, ReceiveRoute& route)
    : engine_(std::move(engine)), sendPath(sendPath), route(route)
{
    // Queued: the bytes may come inside a feed of the path.
    connect(this, &ModemTransfer::outgoingReady, &sendPath, &SendPath::feed, Qt::QueuedConnection);
    connect(&ticker, &QTimer::timeout, this, &ModemTransfer::tick);
    sendPath.beginSource(*this, true);
    route.divert(this);
    ticker.start(kTickInterval);
    clock.start();
}

ModemTransfer::~ModemTransfer()
{
    engine_->stop();
    route.divert(nullptr);
    giveBackHeld();
    sendPath.endSource();
    collect();
    // The cancel (or the last acknowledgement) still goes out, behind nothing; bytes for a line
    // that has closed would wait for the next connection.
    if (!pending.empty() && sendPath.isAttached())
        sendPath.offer(QByteArray(reinterpret_cast<const char*>(pending.data()), qsizetype(pending.size())));
}

void ModemTransfer::cancel()
{
    engine_->stop();
    const QDeadlineTimer deadline(kCancelWait);
    sendPath.feed();
    while (sendPath.isAttached() && !done(sendPath.inBuffer()) && !deadline.hasExpired()) {
        QThread::msleep(1);
        sendPath.feed();
    }
}

void ModemTransfer::collect()
{
    const std::vector<std::uint8_t> bytes = engine_->takeOutgoing();
    pending.insert(pending.end(), bytes.begin(), bytes.end());
}

qint64 ModemTransfer::take(std::uint8_t* into, qint64 room, std::uint32_t)
{
    collect();
    const std::size_t count = std::min(pending.size(), std::size_t(std::max<qint64>(room, 0)));
    std::copy_n(pending.begin(), count, into);
    pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(count));
    return qint64(count);
}

bool ModemTransfer::done(std::uint32_t buffered) const
{
    return !engine_->isRunning() && pending.empty() && !engine_->hasOutgoing() && buffered == 0;
}

void ModemTransfer::received(const ReceivedBlock& block)
{
    const std::size_t taken = engine_->receive(block.bytes, std::size_t(std::max(block.count, 0)));
    if (engine_->hasOutgoing())
        emit outgoingReady();
    // What follows the end is the far end talking again, shown after the end is told.
    if (qsizetype(taken) < block.count)
        held.push_back({{block.bytes + taken, block.bytes + block.count}, block.readAt});
    reportEnd();
}

void ModemTransfer::giveBackHeld()
{
    for (const HeldBlock& block : std::exchange(held, {}))
        route.giveBack({block.bytes.data(), std::int32_t(block.bytes.size()), block.readAt});
}

void ModemTransfer::tick()
{
    engine_->tick(std::chrono::milliseconds(clock.restart()));
    if (engine_->hasOutgoing())
        emit outgoingReady();
    reportEnd();
}

void ModemTransfer::reportEnd()
{
    // Without a line, nothing more will go out: an end is an end.
    const bool out = !sendPath.isAttached() || done(sendPath.inBuffer());
    if (!endReported && !engine_->isRunning() && out) {
        endReported = true;
        emit ended();
    }
    if (endReported)
        giveBackHeld();
}
