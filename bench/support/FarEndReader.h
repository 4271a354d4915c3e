// SPDX-License-Identifier: MIT
#ifndef FARENDREADER_H
#define FARENDREADER_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Reads a pseudo-terminal's far end as soon as bytes come, on a thread of its own, and stamps
// each byte with the time its read returned; keeps the stamps of the first capacity bytes.
class FarEndReader {
public:
    using Clock = std::chrono::steady_clock;

    FarEndReader(int fd, int capacity);
    ~FarEndReader();

    // Blocks rather than spins: a spinning caller would take the processor that the transmit
    // worker needs, and measure itself.
    bool waitForCount(int wanted, Clock::time_point deadline);
    int count();
    // Only for index < count().
    Clock::time_point arrival(int index);
    // Processor time the reading thread has taken, so a benchmark can leave it out of its own.
    double cpuSeconds() const { return readerCpuSeconds.load(); }

private:
    void run();

    const int fd;
    std::vector<Clock::time_point> arrivals;
    std::mutex mutex;
    std::condition_variable arrived;
    int stamped = 0;
    std::atomic<double> readerCpuSeconds{0};
    std::atomic<bool> stop{false};
    std::thread thread;
};

#endif
