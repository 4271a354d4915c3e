// SPDX-License-Identifier: MIT
// What a serial line's settings mean to every kind of port alike, whatever carries the line.
#ifndef SERIALLINE_H
#define SERIALLINE_H

#include <cstdint>

namespace SerialLine {

// The usual software flow characters: DC3 stops the sender, DC1 lets it go on.
constexpr uint8_t kXoff = 0x13;
constexpr uint8_t kXon = 0x11;

// A driver or server may round a rate to what its clock divides to; more than this is another rate.
constexpr uint64_t kBaudTolerancePercent = 3;

constexpr bool SameBaud(uint64_t wanted, uint64_t got)
{
    const uint64_t difference = wanted > got ? wanted - got : got - wanted;
    return difference * 100 <= wanted * kBaudTolerancePercent;
}

} // namespace SerialLine

#endif
