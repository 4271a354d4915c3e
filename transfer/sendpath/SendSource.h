// SPDX-License-Identifier: MIT
#ifndef SENDSOURCE_H
#define SENDSOURCE_H

#include <QtGlobal>
#include <cstdint>

// Something that owns the outgoing stream while it runs: a file being sent, or a protocol
// transfer. The send path asks it for bytes whenever the transmit buffer has room; buffered is
// how many bytes the buffer still holds that the device has not taken, the source's newest last.
class SendSource {
public:
    virtual ~SendSource() = default;

    // Copies into `into` the bytes that may go now, at most room of them. Returns how many, or -1
    // when the source failed and can give no more.
    virtual qint64 take(std::uint8_t* into, qint64 room, std::uint32_t buffered) = 0;
    // The device has taken every byte the source will give.
    virtual bool done(std::uint32_t buffered) const = 0;
};

#endif
