// SPDX-License-Identifier: MIT
#include "Crc32.h"

#include <array>

namespace {

// Folds bytes into the running CRC through a 256-entry table filled at compile time, one lookup
// per byte; value() inverts only a copy, so adding may go on after it is read.
constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xedb88320 : crc >> 1;
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

} // namespace

void Crc32::add(const uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        state_ = kTable[(state_ ^ data[i]) & 0xff] ^ (state_ >> 8);
}
