// SPDX-License-Identifier: MIT
#include "FloodText.h"

#include <algorithm>

// lineLength_ and lineLeft_ outlast the call, so a take that stops mid-line resumes at the same
// column next time.
std::size_t FloodText::take(uint8_t* out, std::size_t size)
{
    std::size_t taken = 0;
    while (taken < size && remaining_ > 0) {
        if (lineLeft_ == 0) {
            // With 65 bytes left this gives 64, then 63 after the borrow, and the last line is the
            // two bytes CR LF.
            lineLength_ = std::min(kLineLength, remaining_);
            // A one-byte remainder could not end in CR LF: borrow it from this line.
            if (remaining_ - lineLength_ == 1)
                --lineLength_;
            lineLeft_ = lineLength_;
            ++line_;
        }
        const uint64_t column = lineLength_ - lineLeft_;
        uint8_t byte = '\n';
        if (lineLength_ > 1 && column + 2 < lineLength_)
            byte = static_cast<uint8_t>('!' + (column + line_) % 94);
        else if (lineLength_ > 1 && column + 2 == lineLength_)
            byte = '\r';
        out[taken++] = byte;
        --lineLeft_;
        --remaining_;
    }
    return taken;
}
