// SPDX-License-Identifier: MIT
#include "ModemPump.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Drives a transfer engine from one loop: a turn writes the engine's outgoing bytes, unless input
// came just before, polls for up to 1 ms, feeds in what arrived and passes on the elapsed time.
// Bytes the descriptor would not take wait in pending_. After the loop they get a bounded time to
// leave.
constexpr int kPollMilliseconds = 1;
// lrzsz's receivers flush their input right after each answer; a block sent back at once can
// arrive before that flush and be lost to it.
constexpr std::chrono::microseconds kTurnaround{1000};
constexpr std::chrono::seconds kLastWordsWait{2};

} // namespace

// Writes what it can without waiting; false on a write error.
bool ModemPump::flush()
{
    const std::vector<uint8_t> more = engine_.takeOutgoing();
    // New bytes go behind those still unsent, which keeps the stream in order after a partial
    // write.
    pending_.insert(pending_.end(), more.begin(), more.end());
    if (pending_.empty())
        return true;
    const ssize_t put = ::write(fd_, pending_.data(), pending_.size());
    if (put > 0)
        pending_.erase(pending_.begin(), pending_.begin() + put);
    // A full descriptor or an interrupted call is no failure; the bytes stay pending for the next
    // flush.
    return put >= 0 || errno == EAGAIN || errno == EINTR;
}

bool ModemPump::run(std::chrono::milliseconds limit, const std::function<void()>& turn)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    auto ticked = Clock::now();
    // Set back by the full turnaround, so that the first flush need not wait.
    auto heard = Clock::now() - kTurnaround;
    while (engine_.isRunning() && Clock::now() < deadline) {
        if (Clock::now() - heard >= kTurnaround && !flush())
            break;
        pollfd event{fd_, short(POLLIN | (pending_.empty() ? 0 : POLLOUT)), 0};
        if (poll(&event, 1, kPollMilliseconds) > 0 && (event.revents & POLLIN) != 0) {
            uint8_t chunk[4096];
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got > 0) {
                engine_.receive(chunk, std::size_t(got));
                heard = Clock::now();
            }
        }
        const auto now = Clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - ticked);
        if (elapsed.count() > 0) {
            engine_.tick(elapsed * speedUp_);
            // Advances by the whole milliseconds reported, not to now, so fractions add up: after
            // 2.7 ms the engine gets 2 and 0.7 counts towards the next tick.
            ticked += elapsed;
        }
        if (turn)
            turn();
    }
    const auto lastWords = Clock::now() + kLastWordsWait;
    while (flush() && !pending_.empty() && Clock::now() < lastWords) {
        pollfd event{fd_, POLLOUT, 0};
        poll(&event, 1, kPollMilliseconds);
    }
    return !engine_.isRunning();
}
