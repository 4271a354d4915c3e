// SPDX-License-Identifier: MIT
// One open device channel, whatever backs it. Arguments arrive already checked; every call returns a
// ZU_ status and must be safe from several threads at once.
#ifndef CHANNEL_H
#define CHANNEL_H

#include "ZUkqio.h"

#include <cstdint>

class Channel {
public:
    virtual ~Channel() = default;

    // Waits for data when nothing is queued, returning as soon as some arrives or the device is
    // lost, and after at most 20 ms otherwise: a polling reader costs nothing while idle.
    virtual ZU_STATUS queueStatus(uint32_t& bytes) = 0;
    // Returns at once with what is queued, up to size bytes.
    virtual ZU_STATUS read(uint8_t* buffer, uint32_t size, uint32_t& bytesRead) = 0;
    virtual ZU_STATUS write(const uint8_t* data, uint32_t size, uint32_t& bytesWritten) = 0;
    virtual ZU_STATUS setBaudRate(uint32_t baud) = 0;
    virtual ZU_STATUS setDataCharacteristics(uint8_t wordLength, uint8_t stopBits, uint8_t parity) = 0;
    virtual ZU_STATUS setFlowControl(uint16_t flow, uint8_t xoffChar, uint8_t xonChar) = 0;
    virtual ZU_STATUS setRts(bool on) = 0;
    virtual ZU_STATUS setDtr(bool on) = 0;
    virtual ZU_STATUS setBitMode(uint8_t mask, uint8_t mode) = 0;
    virtual ZU_STATUS getBitMode(uint8_t& pins) = 0;
    virtual ZU_STATUS reset() = 0;
    virtual ZU_STATUS setLatencyTimer(uint8_t milliseconds) = 0;
    virtual ZU_STATUS getLatencyTimer(uint8_t& milliseconds) = 0;
    // The input lines as ZU_MODEM_* bits, as they are now; never waits for a change.
    virtual ZU_STATUS modemStatus(uint32_t& status) = 0;
    virtual ZU_STATUS setBreak(bool on) = 0;
    // Called once as the handle closes, before the calls in progress have returned: a call that
    // waits for a far end gives up, so the close is not held up by it.
    virtual void closing() {}
    // Called once, after every other call on this opening has returned.
    virtual ZU_STATUS close() = 0;
};

#endif
