// SPDX-License-Identifier: MIT
// The CRC-16 of XMODEM's CRC mode: polynomial 0x1021, start 0, no reflection.
#ifndef CRC16_H
#define CRC16_H

#include <cstddef>
#include <cstdint>

uint16_t crc16(const uint8_t* data, std::size_t size);

#endif
