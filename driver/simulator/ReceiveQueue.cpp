// SPDX-License-Identifier: MIT
#include "ReceiveQueue.h"

#include <algorithm>

void ReceiveQueue::append(const uint8_t* data, std::size_t size)
{
    // Only stored bytes count against the capacity, not a waiting flood. With room for 10, an
    // append of 25 keeps its first 10.
    size = std::min(size, kCapacity - buffered_);
    if (size == 0)
        return;
    // Bytes behind a flood need a chunk of their own, or they would be read before it.
    if (chunks_.empty() || chunks_.back().flood)
        chunks_.emplace_back();
    chunks_.back().bytes.insert(chunks_.back().bytes.end(), data, data + size);
    buffered_ += size;
    size_ += size;
}

void ReceiveQueue::append(std::string_view text)
{
    append(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void ReceiveQueue::appendFlood(uint64_t bytes)
{
    if (bytes == 0)
        return;
    // buffered_ stays as it is, because a flood is not stored.
    chunks_.push_back(Chunk{{}, FloodText(bytes)});
    size_ += bytes;
}

std::size_t ReceiveQueue::take(uint8_t* out, std::size_t size)
{
    std::size_t taken = 0;
    // Emptied chunks are popped at once, so each pass either fills out or moves to the next chunk.
    while (taken < size && !chunks_.empty()) {
        Chunk& chunk = chunks_.front();
        if (chunk.flood) {
            taken += chunk.flood->take(out + taken, size - taken);
            if (chunk.flood->remaining() == 0)
                chunks_.pop_front();
            continue;
        }
        const std::size_t n = std::min(size - taken, chunk.bytes.size());
        std::copy_n(chunk.bytes.begin(), n, out + taken);
        chunk.bytes.erase(chunk.bytes.begin(), chunk.bytes.begin() + static_cast<std::ptrdiff_t>(n));
        buffered_ -= n;
        taken += n;
        if (chunk.bytes.empty())
            chunks_.pop_front();
    }
    // size_ covers floods too, while buffered_ dropped only by the stored bytes copied.
    size_ -= taken;
    return taken;
}

void ReceiveQueue::clear()
{
    chunks_.clear();
    size_ = 0;
    buffered_ = 0;
}
