// SPDX-License-Identifier: MIT
#ifndef FARENDREADER_H
#define FARENDREADER_H

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Reads a pseudo-terminal's far end on a thread of its own as soon as bytes come, as a device that
// takes everything at once, and stamps each byte with the time its read returned.
class FarEndReader {
public:
    using Clock = std::chrono::steady_clock;

    // Room for the expected bytes is made up front, so that a benchmark's reader does not allocate
    // while it is measured.
    explicit FarEndReader(int fd, int expected = 0);
    ~FarEndReader();

    // Blocks rather than spins: a spinning caller would take the processor that the transmit
    // worker needs, and measure itself.
    bool waitForCount(int wanted, Clock::time_point deadline);
    int count();
    QByteArray bytes();
    // Only for index < count().
    Clock::time_point arrival(int index);
    // Processor time the reading thread has taken, so a benchmark can leave it out of its own.
    double cpuSeconds() const { return readerCpuSeconds.load(); }

private:
    void run();

    const int fd;
    std::mutex mutex;
    std::condition_variable arrived;
    QByteArray got;
    std::vector<Clock::time_point> arrivals;
    std::atomic<double> readerCpuSeconds{0};
    std::atomic<bool> stop{false};
    std::thread thread;
};

#endif
