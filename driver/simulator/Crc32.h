// SPDX-License-Identifier: MIT
// The CRC-32 of zlib and Ethernet (reflected polynomial 0xEDB88320), carried over pieces.
#ifndef CRC32_H
#define CRC32_H

#include <cstddef>
#include <cstdint>

class Crc32 {
public:
    void add(const uint8_t* data, std::size_t size);
    uint32_t value() const { return ~state_; }

private:
    uint32_t state_ = 0xffffffff;
};

#endif
