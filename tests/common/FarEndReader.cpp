// SPDX-License-Identifier: MIT
#include "FarEndReader.h"

#include <ctime>
#include <poll.h>
#include <unistd.h>

// Collects a descriptor's input on a background thread, which appends the bytes and their arrival
// times under the one mutex that the accessors also take. A waiter sleeps on the condition
// variable until enough bytes are there. The thread starts last, once both containers have their
// room, and the destructor stops and joins it.
FarEndReader::FarEndReader(int fd, int expected) : fd(fd)
{
    got.reserve(expected);
    arrivals.reserve(std::size_t(expected));
    thread = std::thread([this] { run(); });
}

FarEndReader::~FarEndReader()
{
    stop = true;
    thread.join();
}

bool FarEndReader::waitForCount(int wanted, Clock::time_point deadline)
{
    std::unique_lock lock(mutex);
    return arrived.wait_until(lock, deadline, [&] { return got.size() >= wanted; });
}

int FarEndReader::count()
{
    std::lock_guard lock(mutex);
    return int(got.size());
}

QByteArray FarEndReader::bytes()
{
    std::lock_guard lock(mutex);
    return got;
}

FarEndReader::Clock::time_point FarEndReader::arrival(int index)
{
    std::lock_guard lock(mutex);
    return arrivals[std::size_t(index)];
}

void FarEndReader::run()
{
    while (!stop) {
        timespec used{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        readerCpuSeconds = double(used.tv_sec) + double(used.tv_nsec) / 1e9;
        pollfd event{fd, POLLIN, 0};
        // The 10 ms timeout lets the loop look at stop again on a silent line, so the destructor's
        // join is not held up.
        if (poll(&event, 1, 10) <= 0 || !(event.revents & POLLIN))
            continue;
        char chunk[4096];
        const ssize_t length = ::read(fd, chunk, sizeof chunk);
        const Clock::time_point now = Clock::now();
        if (length <= 0)
            continue;
        std::lock_guard lock(mutex);
        got.append(chunk, length);
        // One stamp per byte: a read of 3 bytes adds 3 equal times, so arrivals[i] belongs to
        // got[i].
        arrivals.insert(arrivals.end(), std::size_t(length), now);
        arrived.notify_one();
    }
}
