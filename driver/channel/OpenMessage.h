// SPDX-License-Identifier: MIT
// Why the calling thread's last open failed, for ZU_GetOpenMessage: what a server said as it turned
// the open away (ser2net's "Port already in use"), or the system's reason in a few words ("not a
// serial port", "connection refused"). One per thread: an open on one thread never tells another's.
#ifndef OPENMESSAGE_H
#define OPENMESSAGE_H

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string_view>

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

inline void keepOpenMessage(std::string_view text)
{
    OpenMessage& message = openMessage();
    const std::size_t length = std::min(text.size(), OpenMessage::kMaxLength);
    std::copy_n(text.data(), length, message.text.data());
    message.text[length] = '\0';
}

// The system's words for error, in lower case as they go after a colon: "permission denied".
inline void keepSystemReason(int error)
{
    std::array<char, OpenMessage::kMaxLength + 1> words{};
    // GNU strerror_r: the text may be a constant of its own rather than words.
    const char* text = strerror_r(error, words.data(), words.size());
    keepOpenMessage(text);
    char& first = openMessage().text[0];
    first = char(std::tolower(static_cast<unsigned char>(first)));
}

#endif
