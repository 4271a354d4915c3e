// SPDX-License-Identifier: MIT
// What a server said as it turned the calling thread's last open away (ser2net's "Port already in
// use"), for ZU_GetOpenMessage. One per thread: an open on one thread never tells another's.
#ifndef OPENMESSAGE_H
#define OPENMESSAGE_H

#include <array>
#include <cstddef>

struct OpenMessage {
    static constexpr std::size_t kMaxLength = 200;
    std::array<char, kMaxLength + 1> text{}; // NUL-terminated
};

// Plain bytes, never a string: a thread-local with a destructor would keep the library loaded for
// the rest of the process, and programs unload it to start afresh.
inline OpenMessage& openMessage()
{
    thread_local OpenMessage message;
    return message;
}

#endif
