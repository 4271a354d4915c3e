// SPDX-License-Identifier: MIT
// A read of a block that a worker handed over, made where the thread sanitizer sees it, just before
// Qt takes the block. Qt is not built with the sanitizer, and its own reads (a QByteArray's copy, a
// QFile's write) are left out of the checks, so a worker still writing the block would race there
// unseen; read here first, the race is reported. Nothing outside that build.
#ifndef CHECKEDREAD_H
#define CHECKEDREAD_H

#include <cstddef>

inline void CheckedRead([[maybe_unused]] const void* bytes, [[maybe_unused]] std::size_t count)
{
#if defined(__SANITIZE_THREAD__)
    // A built-in of the compiler in that build.
    __tsan_read_range(const_cast<void*>(bytes), static_cast<long>(count));
#endif
}

#endif
