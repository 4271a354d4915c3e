// SPDX-License-Identifier: MIT
#include "EventProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>

namespace {

// Measures how promptly the UI thread serves its queue: a background thread posts a timed call
// about every 10 ms, and the call, once run, adds its delay to waits under mutex. Call start, then
// finish, which joins the thread, then figures.
constexpr std::chrono::milliseconds kProbeInterval{10};

} // namespace

void EventProbe::start()
{
    thread.reset(QThread::create([this] {
        while (!stop) {
            QElapsedTimer posted;
            posted.start();
            QMetaObject::invokeMethod(
                qApp,
                [this, posted] {
                    std::lock_guard lock(mutex);
                    waits.push_back(posted.nsecsElapsed() / 1e6);
                },
                Qt::QueuedConnection);
            QThread::msleep(kProbeInterval.count());
        }
    }));
    thread->start();
}

void EventProbe::finish()
{
    stop = true;
    thread->wait();
}

std::pair<double, double> EventProbe::figures()
{
    std::lock_guard lock(mutex);
    if (waits.empty())
        return {0, 0};
    std::sort(waits.begin(), waits.end());
    // The upper median for an even count: of 4 waits it takes index 2.
    return {waits[waits.size() / 2], waits.back()};
}
