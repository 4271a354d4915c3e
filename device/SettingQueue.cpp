// SPDX-License-Identifier: MIT
#include "SettingQueue.h"

#include <algorithm>
#include <pthread.h>

// One worker takes calls from the front of waiting and runs them one at a time, while post and
// drop change the list under mutex. The destructor empties the list, wakes the worker and joins
// it.
SettingQueue::SettingQueue() : worker([this] { run(); }) {}

SettingQueue::~SettingQueue()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
        waiting.clear();
    }
    posted.notify_all();
    worker.join();
}

void SettingQueue::post(int kind, std::function<void()> call)
{
    {
        std::lock_guard lock(mutex);
        const auto same = std::find_if(waiting.begin(), waiting.end(),
                                       [kind](const auto& entry) { return entry.first == kind; });
        // The new call keeps the old one's place: posting A, B, then A again runs the new A before
        // B.
        if (same != waiting.end())
            same->second = std::move(call);
        else
            waiting.emplace_back(kind, std::move(call));
    }
    posted.notify_one();
}

void SettingQueue::drop()
{
    std::lock_guard lock(mutex);
    waiting.clear();
}

void SettingQueue::run()
{
    pthread_setname_np(pthread_self(), "SettingQueue");
    std::unique_lock lock(mutex);
    for (;;) {
        posted.wait(lock, [this] { return stopping || !waiting.empty(); });
        if (stopping)
            return;
        const std::function<void()> call = std::move(waiting.front().second);
        waiting.erase(waiting.begin());
        // Unlocked during the call, so post and drop never wait for a slow one.
        lock.unlock();
        call();
        lock.lock();
    }
}
