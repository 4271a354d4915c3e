// SPDX-License-Identifier: MIT
#include "ModemBlock.h"

#include "Crc16.h"

#include <algorithm>

namespace {

// Builds blocks for the wire and checks those that came in, over one layout, so isIntact() accepts
// what frame() appends when given the same check and block size. The checksum or CRC covers the
// data with its padding, but not the start byte or the number. No state is kept between calls.
uint8_t checksum(const uint8_t* data, std::size_t size)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += data[i];
    return static_cast<uint8_t>(sum);
}

} // namespace

void ModemBlock::frame(uint8_t number, const uint8_t* data, std::size_t size, std::size_t blockSize,
                       Check check, uint8_t pad, std::vector<uint8_t>& out)
{
    size = std::min(size, blockSize);
    out.push_back(blockSize == kLongSize ? kStx : kSoh);
    out.push_back(number);
    out.push_back(static_cast<uint8_t>(~number));
    // An offset rather than a pointer, since the insertions below may move the buffer.
    const std::size_t at = out.size();
    out.insert(out.end(), data, data + size);
    out.insert(out.end(), blockSize - size, pad);
    if (check == Check::Crc) {
        const uint16_t crc = crc16(out.data() + at, blockSize);
        out.push_back(static_cast<uint8_t>(crc >> 8));
        out.push_back(static_cast<uint8_t>(crc));
    } else {
        out.push_back(checksum(out.data() + at, blockSize));
    }
}

bool ModemBlock::isIntact(const uint8_t* block, std::size_t dataSize, Check check)
{
    // Number 5 comes with 0xfa, and the two add up to 0xff.
    if (static_cast<uint8_t>(block[1] + block[2]) != 0xff)
        return false;
    const uint8_t* data = block + kHeaderSize;
    if (check == Check::Sum)
        return data[dataSize] == checksum(data, dataSize);
    const uint16_t crc = crc16(data, dataSize);
    return data[dataSize] == static_cast<uint8_t>(crc >> 8) &&
           data[dataSize + 1] == static_cast<uint8_t>(crc);
}
