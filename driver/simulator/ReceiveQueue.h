// SPDX-License-Identifier: MIT
// Bytes waiting to be read from a simulated channel, in arrival order; a flood takes its place in
// the order like any other reply but is produced only as it is read.
#ifndef RECEIVEQUEUE_H
#define RECEIVEQUEUE_H

#include "FloodText.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

class ReceiveQueue {
public:
    // Like a chip's receive buffer, bytes beyond the capacity that nobody reads are lost.
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;

    void append(const uint8_t* data, std::size_t size);
    void append(std::string_view text);
    void appendFlood(uint64_t bytes);
    uint64_t size() const { return size_; }
    std::size_t take(uint8_t* out, std::size_t size);
    void clear();

private:
    struct Chunk {
        std::deque<uint8_t> bytes;
        std::optional<FloodText> flood;
    };

    std::deque<Chunk> chunks_;
    uint64_t size_ = 0;
    std::size_t buffered_ = 0;
};

#endif
