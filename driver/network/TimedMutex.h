// SPDX-License-Identifier: MIT
// A mutex that can be waited for until a deadline, built on a plain mutex and a condition
// variable. std::timed_mutex's timed lock goes through pthread_mutex_clocklock, which the thread
// sanitizer of our toolchain cannot see; this one uses only calls it sees.
#ifndef TIMEDMUTEX_H
#define TIMEDMUTEX_H

#include <chrono>
#include <condition_variable>
#include <mutex>

class TimedMutex {
public:
    using Clock = std::chrono::steady_clock;

    void lock();
    bool try_lock();
    bool try_lock_until(Clock::time_point deadline);
    void unlock();

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    bool held_ = false; // under mutex_
};

#endif
