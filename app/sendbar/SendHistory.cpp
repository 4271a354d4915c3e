// SPDX-License-Identifier: MIT
#include "SendHistory.h"

// Moves an index over the sent lines: older() steps it down, newer() up, and add() resets it to
// the list's size, where the draft stands.
void SendHistory::add(const QString& line)
{
    if (!line.isEmpty() && (sent.isEmpty() || sent.constLast() != line))
        sent.append(line);
    // One removal is enough, since a call appends at most one line.
    if (sent.size() > kMaxLines)
        sent.removeFirst();
    position = sent.size();
    keptDraft.clear();
}

std::optional<QString> SendHistory::older(const QString& draft)
{
    if (position == 0)
        return std::nullopt;
    if (position == sent.size())
        keptDraft = draft;
    return sent.at(--position);
}

std::optional<QString> SendHistory::newer()
{
    if (position == sent.size())
        return std::nullopt;
    ++position;
    return position == sent.size() ? keptDraft : sent.at(position);
}
