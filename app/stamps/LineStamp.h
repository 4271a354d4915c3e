// SPDX-License-Identifier: MIT
#ifndef LINESTAMP_H
#define LINESTAMP_H

#include "TextStyle.h"

#include <QChar>
#include <QStringView>
#include <array>
#include <chrono>
#include <cstdint>

// What starts a line of the terminal views while "Time Stamps" is on: the local time of the line's
// first byte, "HH:MM:SS.mmm" and a blank, in a colour of its own. A block's lines share the time
// of its read, so the text is made once for a run of lines and the clock is asked once a second.
class LineStamp {
public:
    static constexpr int kLength = 13;

    // Valid until the next call.
    QStringView textFor(std::chrono::system_clock::time_point time);
    // For every text the terminal adds to what the device sent.
    static constexpr TextStyle kStyle{TextStyle::rgb(0x2f, 0x6c, 0xb5)};

private:
    std::int64_t second = INT64_MIN; // whose local time of day the text holds
    std::int64_t millisecond = INT64_MIN;
    std::array<QChar, kLength> text{};
};

#endif
