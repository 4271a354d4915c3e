// SPDX-License-Identifier: MIT
// Qt waits for its threads (the test's watchdog, the thread pool) on a condition and does not join
// them, so one may still be freeing its thread data while the process exits. LeakSanitizer checks
// at exit and would take that data for a leak. Every test program therefore waits, for a second at
// most, until it is the only thread left before the sanitizer looks.
#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

namespace {

std::ptrdiff_t threadCount()
{
    std::error_code error;
    const std::filesystem::directory_iterator tasks("/proc/self/task", error);
    return error ? 1 : std::distance(begin(tasks), end(tasks));
}

struct ThreadsSettleAtExit {
    ~ThreadsSettleAtExit()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (threadCount() > 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
} threadsSettleAtExit;

} // namespace
