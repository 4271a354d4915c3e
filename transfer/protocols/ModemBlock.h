// SPDX-License-Identifier: MIT
// The line's vocabulary: the control bytes, and a block as it goes over the wire (start byte, number,
// its complement, the data, then a checksum or a CRC-16).
#ifndef MODEMBLOCK_H
#define MODEMBLOCK_H

#include <cstddef>
#include <cstdint>
#include <vector>

class ModemBlock {
public:
    static constexpr uint8_t kSoh = 0x01; // starts a 128-byte block
    static constexpr uint8_t kStx = 0x02; // starts a 1024-byte block
    static constexpr uint8_t kEot = 0x04;
    static constexpr uint8_t kAck = 0x06;
    static constexpr uint8_t kNak = 0x15;
    static constexpr uint8_t kCan = 0x18;
    static constexpr uint8_t kCrcRequest = 'C';
    static constexpr uint8_t kPadding = 0x1A;
    static constexpr std::size_t kShortSize = 128;
    static constexpr std::size_t kLongSize = 1024;
    static constexpr std::size_t kHeaderSize = 3;

    enum class Check { Sum, Crc };

    static std::size_t checkSize(Check check) { return check == Check::Crc ? 2 : 1; }
    static std::size_t dataSize(uint8_t start) { return start == kStx ? kLongSize : kShortSize; }
    // Appends block `number` holding `size` bytes of data, the rest of `blockSize` filled with `pad`.
    static void frame(uint8_t number, const uint8_t* data, std::size_t size, std::size_t blockSize,
                      Check check, uint8_t pad, std::vector<uint8_t>& out);
    // A whole block as received, start byte first: its number matches its complement and its data
    // its checksum or CRC.
    static bool isIntact(const uint8_t* block, std::size_t dataSize, Check check);
};

#endif
