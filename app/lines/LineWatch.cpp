// SPDX-License-Identifier: MIT
#include "LineWatch.h"

#include "HappensBefore.h"

#include <optional>
#include <tuple>
#include <utility>

LineWatch::LineWatch(QObject* parent) : QObject(parent) {}

LineWatch::~LineWatch()
{
    stop();
}

void LineWatch::start(Look look)
{
    stop();
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
    }
    const std::uint64_t generation = ++generation_;
    thread_.reset(QThread::create([this, look = std::move(look), generation] { run(look, generation); }));
    thread_->setObjectName(QStringLiteral("LineWatch"));
    thread_->start(QThread::LowPriority);
}

void LineWatch::stop()
{
    if (!thread_)
        return;
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    thread_->wait();
    thread_.reset();
}

void LineWatch::run(const Look& look, std::uint64_t generation)
{
    std::optional<std::pair<ZU_STATUS, std::uint32_t>> last;
    std::unique_lock lock(mutex_);
    while (!stopRequested_) {
        lock.unlock();
        // Looks keep a steady beat, so a slow look does not add to the time a change waits.
        const auto nextLook = std::chrono::steady_clock::now() + kLookInterval;
        std::uint32_t lines = 0;
        const ZU_STATUS status = look(lines);
        if (status != ZU_OK)
            lines = 0;
        if (last != std::make_pair(status, lines)) {
            last = std::make_pair(status, lines);
            // Qt's queue orders the post before the call where the sanitizer cannot see it.
            QMetaObject::invokeMethod(
                this,
                [posted = Posted(std::tuple(this, generation, status, lines))] {
                    const auto [watch, postedGeneration, postedStatus, postedLines] = posted.get();
                    if (postedGeneration == watch->generation_ && watch->thread_)
                        emit watch->seen(postedStatus, postedLines);
                },
                Qt::QueuedConnection);
        }
        lock.lock();
        // Lines a port cannot report do not turn up later: looking again would only cost.
        if (status == ZU_NOT_SUPPORTED)
            break;
        wake_.wait_until(lock, nextLook, [this] { return stopRequested_; });
    }
}
