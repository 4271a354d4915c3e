// SPDX-License-Identifier: MIT
#ifndef LINEWATCH_H
#define LINEWATCH_H

#include "ZUkqio.h"

#include <QObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// Looks at the input lines of an open channel from a thread of its own, so a slow port never
// holds up the window, and tells the window when what it sees changes. The driver has no bounded
// wait for a line change, so the watch looks every kLookInterval; a port that cannot report its
// lines is looked at once.
class LineWatch : public QObject {
    Q_OBJECT
public:
    // One look: the status of the channel's call and the lines it found. Runs on the watch's
    // thread, alongside the transfer workers' calls on the same channel.
    using Look = std::function<ZU_STATUS(std::uint32_t& lines)>;
    static constexpr std::chrono::milliseconds kLookInterval{100};

    explicit LineWatch(QObject* parent = nullptr);
    ~LineWatch() override;

    void start(Look look);
    // Waits for a look in progress; nothing the stopped watch saw is reported afterwards.
    void stop();
    bool isWatching() const { return thread_ != nullptr; }

signals:
    // The first look after start, then every look that differs from the one before, on the
    // window's thread. lines is 0 unless status is 0.
    void seen(ZU_STATUS status, std::uint32_t lines);

private:
    void run(const Look& look, std::uint64_t generation);

    std::unique_ptr<QThread> thread_;
    // Tells a report from the current watch apart from one a stopped watch queued; the window's
    // thread alone reads and writes it.
    std::uint64_t generation_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
};

#endif
