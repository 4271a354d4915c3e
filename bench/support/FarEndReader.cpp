// SPDX-License-Identifier: MIT
#include "FarEndReader.h"

#include <ctime>
#include <poll.h>
#include <unistd.h>

// A thread polls fd and stamps the bytes it reads into arrivals under mutex, then wakes
// waitForCount. The destructor sets stop and joins the thread. fd is not closed here, so it must
// stay open until then.
FarEndReader::FarEndReader(int fd, int capacity)
    : fd(fd), arrivals(std::size_t(capacity)), thread([this] { run(); })
{
}

FarEndReader::~FarEndReader()
{
    stop = true;
    thread.join();
}

bool FarEndReader::waitForCount(int wanted, Clock::time_point deadline)
{
    std::unique_lock lock(mutex);
    return arrived.wait_until(lock, deadline, [&] { return stamped >= wanted; });
}

int FarEndReader::count()
{
    std::lock_guard lock(mutex);
    return stamped;
}

FarEndReader::Clock::time_point FarEndReader::arrival(int index)
{
    std::lock_guard lock(mutex);
    return arrivals[std::size_t(index)];
}

void FarEndReader::run()
{
    const int capacity = int(arrivals.size());
    while (!stop) {
        timespec used{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        readerCpuSeconds = double(used.tv_sec) + double(used.tv_nsec) / 1e9;
        pollfd event{fd, POLLIN, 0};
        // The 10 ms timeout lets the loop see stop and refresh the processor time even when no
        // bytes come.
        if (poll(&event, 1, 10) <= 0)
            continue;
        char bytes[256];
        const ssize_t got = ::read(fd, bytes, sizeof bytes);
        // Taken before the lock, so waiting for the mutex does not make bytes look later.
        const Clock::time_point now = Clock::now();
        std::lock_guard lock(mutex);
        // A failed read gives -1 and stamps nothing; bytes beyond capacity are still read, but not
        // stamped.
        for (ssize_t i = 0; i < got && stamped < capacity; ++i)
            arrivals[std::size_t(stamped++)] = now;
        arrived.notify_one();
    }
}
