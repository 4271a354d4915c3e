// SPDX-License-Identifier: MIT
// Orders between threads that the thread sanitizer cannot see for itself, because Qt, which is not
// built with it, makes them with its own locks: a call posted to another thread's event loop, and a
// QThread's end. Whatever a thread did before HappensBefore(token) is then taken as done before
// whatever another thread does after a later HappensAfter(token). Nothing outside that build.
#ifndef HAPPENSBEFORE_H
#define HAPPENSBEFORE_H

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

inline void HappensBefore([[maybe_unused]] const void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(token));
#endif
}

inline void HappensAfter([[maybe_unused]] const void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(token));
#endif
}

// A value carried by a call posted to another thread's event loop, where Qt's event queue orders the
// post before the delivery. Each copy, Qt's own included, marks that order once it is written, and
// get() takes the mark up before the value is read.
template <typename Value> class Posted {
public:
    explicit Posted(Value value) : value(value) { HappensBefore(this); }
    Posted(const Posted& other) : value(other.value) { HappensBefore(this); }
    Posted& operator=(const Posted&) = delete;
    ~Posted() = default;

    Value get() const
    {
        HappensAfter(this);
        return value;
    }

private:
    const Value value;
};

#endif
