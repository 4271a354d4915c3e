// SPDX-License-Identifier: MIT
// The text of a firmware flood, made as it is read so a large flood costs no memory: printable lines
// of 64 bytes ending in CR LF, the last one shorter. A line never shrinks to a lone byte unless the
// whole flood is one byte, which is then just LF.
#ifndef FLOODTEXT_H
#define FLOODTEXT_H

#include <cstddef>
#include <cstdint>

class FloodText {
public:
    explicit FloodText(uint64_t bytes) : remaining_(bytes) {}

    uint64_t remaining() const { return remaining_; }
    // Writes up to size bytes of the text to out; returns how many.
    std::size_t take(uint8_t* out, std::size_t size);

private:
    static constexpr uint64_t kLineLength = 64;

    uint64_t remaining_;
    uint64_t line_ = 0;
    uint64_t lineLength_ = 0;
    uint64_t lineLeft_ = 0;
};

#endif
