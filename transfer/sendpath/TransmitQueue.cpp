// SPDX-License-Identifier: MIT
#include "TransmitQueue.h"

#include <algorithm>

// Pieces join at the back and are used up through front() and drop(); total and left move in
// opposite steps, so their sum stays the count of all bytes ever appended.
void TransmitQueue::append(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    pieces.push_back(bytes);
    total += bytes.size();
}

QByteArrayView TransmitQueue::front() const
{
    if (pieces.empty())
        return {};
    return QByteArrayView(pieces.front()).sliced(taken);
}

void TransmitQueue::drop(qsizetype count)
{
    if (pieces.empty())
        return;
    count = std::clamp<qsizetype>(count, 0, pieces.front().size() - taken);
    taken += count;
    total -= count;
    left += std::uint64_t(count);
    if (taken == pieces.front().size()) {
        pieces.pop_front();
        taken = 0;
    }
}

void TransmitQueue::clear()
{
    pieces.clear();
    // Cleared bytes count as left, so no position in the stream stays waiting for them.
    left += std::uint64_t(total);
    taken = 0;
    total = 0;
}
