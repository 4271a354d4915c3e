// SPDX-License-Identifier: MIT
#include "ModemEngine.h"

#include "ModemBlock.h"

// Drives a transfer for both directions: bytes go one by one to take(), elapsed time adds up until
// timeUp() is due, and replies gather in outgoing_ until the host collects them. Once the state
// leaves Running, further bytes and time are ignored. A last reply or cancel queued by then can
// still be collected.
std::size_t ModemEngine::receive(const uint8_t* data, std::size_t size)
{
    if (!isRunning())
        return 0;
    for (std::size_t i = 0; i < size; ++i) {
        take(data[i]);
        // If the third byte ends the transfer the answer is 3, or 2 after finishBefore().
        if (!isRunning())
            return lastByteTaken_ ? i + 1 : i;
    }
    return size;
}

void ModemEngine::tick(std::chrono::milliseconds elapsed)
{
    if (!isRunning() || elapsed.count() <= 0)
        return;
    now_ += elapsed;
    if (now_ >= deadline_)
        timeUp();
}

void ModemEngine::stop()
{
    if (!isRunning())
        return;
    cancelFarEnd();
    state_ = State::Stopped;
    failure_ = "Stopped";
}

std::vector<uint8_t> ModemEngine::takeOutgoing()
{
    std::vector<uint8_t> bytes;
    bytes.swap(outgoing_);
    return bytes;
}

void ModemEngine::fail(std::string why, bool tellFarEnd)
{
    if (tellFarEnd)
        cancelFarEnd();
    state_ = State::Failed;
    failure_ = std::move(why);
}

void ModemEngine::cancelFarEnd()
{
    // A block half sent would swallow the cancel as data.
    outgoing_.clear();
    outgoing_.insert(outgoing_.end(), 3, ModemBlock::kCan);
}

bool ModemEngine::farEndCancels(uint8_t byte)
{
    cancels_ = byte == ModemBlock::kCan ? cancels_ + 1 : 0;
    return cancels_ >= 2;
}
