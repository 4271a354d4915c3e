// SPDX-License-Identifier: MIT
#ifndef HOLDQUEUE_H
#define HOLDQUEUE_H

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>

// What the terminal views are held back from showing, oldest first, in a bounded amount of memory.
// Past the bound the oldest entries go: the views' row limit would have trimmed those first anyway.
// Knows no view; the owner renders what it takes.
class HoldQueue {
public:
    static constexpr std::int64_t kDefaultBound = 64LL * 1024 * 1024;

    // Received or echoed bytes, or the text a paste echoed, with the time it came.
    struct Entry {
        QByteArray bytes;
        QString pastedText;
        std::chrono::system_clock::time_point time;
    };
    // What an entry costs beyond its bytes: the entry itself and the heap blocks of its arrays.
    // Slow lines are read a byte or two at a time, so this is most of what they hold.
    static constexpr std::int64_t kEntryOverhead = 96;

    struct Taken {
        std::int64_t dropped = 0; // went before the first entry
        std::deque<Entry> entries;
    };

    // bound: the memory the entries may take, their bookkeeping included.
    explicit HoldQueue(std::int64_t bound = kDefaultBound);

    void pushBytes(const std::uint8_t* bytes, std::int32_t count,
                   std::chrono::system_clock::time_point time);
    void pushPastedText(const QString& text, std::chrono::system_clock::time_point time);

    bool isEmpty() const { return entries.empty() && dropped == 0; }
    // Bytes and pasted characters.
    std::int64_t waiting() const { return waitingCount; }
    std::int64_t droppedCount() const { return dropped; }
    // Everything held, in order; the queue is empty afterwards.
    Taken take();

    // The line that stands where bytes were dropped.
    static QString dropNotice(std::int64_t dropped);
    // What the status bar shows while the views are held.
    QString statusText() const;

private:
    static std::int64_t cost(const Entry& entry);
    void push(Entry&& entry);
    void keepBound();

    const std::int64_t bound;
    std::deque<Entry> entries;
    std::int64_t memory = 0;
    std::int64_t waitingCount = 0;
    std::int64_t dropped = 0;
};

#endif
