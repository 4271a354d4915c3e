// SPDX-License-Identifier: MIT
#ifndef SETTINGQUEUE_H
#define SETTINGQUEUE_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Runs calls on a thread of its own, in the order given, so that the one who gives them never
// waits: each setting of a network port waits for its server's answer, up to a second. A call of
// a kind already waiting takes its place, so only the latest of each kind goes out.
class SettingQueue {
public:
    SettingQueue();
    // Waits for the call in progress; those not yet begun are dropped.
    ~SettingQueue();
    SettingQueue(const SettingQueue&) = delete;
    SettingQueue& operator=(const SettingQueue&) = delete;

    void post(int kind, std::function<void()> call);
    // Drops every call not yet begun.
    void drop();

private:
    void run();

    std::mutex mutex;
    std::condition_variable posted;
    std::vector<std::pair<int, std::function<void()>>> waiting; // under mutex
    bool stopping = false;                                      // under mutex
    std::thread worker;
};

#endif
