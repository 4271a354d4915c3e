// SPDX-License-Identifier: MIT
#ifndef RECEIVEDBLOCK_H
#define RECEIVEDBLOCK_H

#include <chrono>
#include <cstdint>
#include <functional>

// One read's bytes and when they were read: a stamp then tells when the bytes came, however long
// they waited on their way to the views.
struct ReceivedBlock {
    const std::uint8_t* bytes = nullptr;
    std::int32_t count = 0;
    std::chrono::system_clock::time_point readAt;
};

// Takes each received block on the gate's thread; the bytes are only valid during the call.
using ReceivedSink = std::function<void(const ReceivedBlock& block)>;

// The wall-clock time of a read; tests put their own clock in its place.
using ReadClock = std::function<std::chrono::system_clock::time_point()>;

#endif
