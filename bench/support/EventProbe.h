// SPDX-License-Identifier: MIT
#ifndef EVENTPROBE_H
#define EVENTPROBE_H

#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Posts an event to the UI thread every few milliseconds and records how long each waited.
class EventProbe {
public:
    void start();
    void finish();
    // Median and largest wait in milliseconds.
    std::pair<double, double> figures();

private:
    std::unique_ptr<QThread> thread;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<double> waits;
};

#endif
