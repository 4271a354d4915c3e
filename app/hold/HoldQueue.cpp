// SPDX-License-Identifier: MIT
#include "HoldQueue.h"

#include "CheckedRead.h"

#include <utility>

namespace {

// Buffers received bytes and pasted text in arrival order under a memory bound. Both push
// functions go through push, which updates the totals and then evicts from the front; take hands
// over the entries with the count of what was lost before them. The totals must change together
// with the deque, since eviction relies on them.
static_assert(HoldQueue::kEntryOverhead >= std::int64_t(sizeof(HoldQueue::Entry)) + 32,
              "an entry's cost covers the entry and the heap headers of its arrays");

std::int64_t units(const HoldQueue::Entry& entry)
{
    return entry.bytes.size() + entry.pastedText.size();
}

} // namespace

HoldQueue::HoldQueue(std::int64_t bound) : bound(bound) {}

void HoldQueue::pushBytes(const std::uint8_t* bytes, std::int32_t count,
                          std::chrono::system_clock::time_point time)
{
    if (count <= 0)
        return;
    // A receive worker's block, which Qt copies out of the sanitizer's sight.
    CheckedRead(bytes, std::size_t(count));
    push(Entry{QByteArray(reinterpret_cast<const char*>(bytes), count), QString(), time});
}

void HoldQueue::pushPastedText(const QString& text, std::chrono::system_clock::time_point time)
{
    if (text.isEmpty())
        return;
    push(Entry{QByteArray(), text, time});
}

HoldQueue::Taken HoldQueue::take()
{
    // Resetting dropped here makes the next batch report only its own losses.
    Taken taken{std::exchange(dropped, 0), std::exchange(entries, {})};
    memory = 0;
    waitingCount = 0;
    return taken;
}

QString HoldQueue::dropNotice(std::int64_t dropped)
{
    return QStringLiteral("[%1 held bytes dropped]").arg(dropped);
}

QString HoldQueue::statusText() const
{
    const QString text = QStringLiteral("Held: %1 bytes waiting").arg(waitingCount);
    return dropped == 0 ? text : text + QStringLiteral(", %1 dropped").arg(dropped);
}

std::int64_t HoldQueue::cost(const Entry& entry)
{
    // QString stores two bytes per UTF-16 unit, so pasted "ab" costs 96 + 4 = 100 here but counts
    // as 2 in units().
    return kEntryOverhead + entry.bytes.size() + 2 * std::int64_t(entry.pastedText.size());
}

void HoldQueue::push(Entry&& entry)
{
    memory += cost(entry);
    waitingCount += units(entry);
    entries.push_back(std::move(entry));
    keepBound();
}

void HoldQueue::keepBound()
{
    // A pasted text that alone exceeds the bound is evicted too, even as the newest entry.
    while (memory > bound && !entries.empty()) {
        Entry& oldest = entries.front();
        // With bound 250, entries of 100 and 10 bytes cost 196 + 106 = 302, so the oldest loses 52
        // bytes and keeps 48.
        const std::int64_t excess = memory - bound;
        // Bytes can go one by one; a pasted text goes whole, so no character is ever split.
        if (oldest.pastedText.isEmpty() && oldest.bytes.size() > excess) {
            oldest.bytes.remove(0, excess);
            memory -= excess;
            waitingCount -= excess;
            dropped += excess;
            return;
        }
        memory -= cost(oldest);
        waitingCount -= units(oldest);
        dropped += units(oldest);
        entries.pop_front();
    }
}
