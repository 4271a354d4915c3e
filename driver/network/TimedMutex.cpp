// SPDX-License-Identifier: MIT
#include "TimedMutex.h"

// Ownership is the flag held_, not a locked mutex_, which is held just long enough to test or
// change the flag.
void TimedMutex::lock()
{
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return !held_; });
    held_ = true;
}

bool TimedMutex::try_lock()
{
    std::lock_guard lock(mutex_);
    if (held_)
        return false;
    held_ = true;
    return true;
}

bool TimedMutex::try_lock_until(Clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    // The flag is checked before the time, so a free mutex is taken even when the deadline has
    // passed.
    if (!freed_.wait_until(lock, deadline, [this] { return !held_; }))
        return false;
    held_ = true;
    return true;
}

void TimedMutex::unlock()
{
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    freed_.notify_one();
}
