// SPDX-License-Identifier: MIT
// What a channel's serial line was last set to, in the library's codes.
#ifndef LINESETTINGS_H
#define LINESETTINGS_H

#include "SerialLine.h"

#include <cstdint>

struct LineSettings {
    uint32_t baud = 9600;
    uint8_t wordLength = 0;
    uint8_t stopBits = 0;
    uint8_t parity = 0;
    uint16_t flow = 0;
    uint8_t xoffChar = SerialLine::kXoff;
    uint8_t xonChar = SerialLine::kXon;
    bool rts = false;
    bool dtr = false;
};

#endif
