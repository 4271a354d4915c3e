// SPDX-License-Identifier: MIT
#include "StyleRuns.h"

#include <algorithm>

std::vector<StyleRuns::Run>::const_iterator StyleRuns::after(int column) const
{
    return std::upper_bound(runs.begin(), runs.end(), column,
                            [](int value, const Run& run) { return value < run.start; });
}

TextStyle StyleRuns::at(int column) const
{
    const auto next = after(column);
    return next == runs.begin() ? TextStyle() : std::prev(next)->style;
}

int StyleRuns::runEnd(int column, int end) const
{
    const auto next = after(column);
    return next == runs.end() ? end : std::min(end, next->start);
}

void StyleRuns::styleFrom(int column, const TextStyle& style)
{
    // The path of every unstyled append: nothing to drop, nothing to add.
    if (runs.empty() && style.isPlain())
        return;
    truncate(column);
    const TextStyle before = runs.empty() ? TextStyle() : runs.back().style;
    if (before != style)
        runs.push_back(Run{column, style});
}

void StyleRuns::truncate(int column)
{
    const auto first = std::lower_bound(runs.begin(), runs.end(), column,
                                        [](const Run& run, int value) { return run.start < value; });
    runs.erase(first, runs.end());
}

void StyleRuns::dropFront(int count)
{
    if (runs.empty() || count <= 0)
        return;
    const auto next = runs.begin() + (after(count) - runs.cbegin());
    if (next != runs.begin()) {
        // The run in force at the cut becomes the first, unless it is plain.
        const auto holding = std::prev(next);
        holding->start = count;
        runs.erase(runs.begin(), holding->style.isPlain() ? next : holding);
    }
    for (Run& run : runs)
        run.start -= count;
}

StyleRuns StyleRuns::from(int column) const
{
    StyleRuns tail;
    const auto next = after(column);
    tail.styleFrom(0, at(column));
    for (auto run = next; run != runs.end(); ++run)
        tail.runs.push_back(Run{run->start - column, run->style});
    return tail;
}

void StyleRuns::append(const StyleRuns& tail, int column)
{
    styleFrom(column, TextStyle());
    for (const Run& run : tail.runs)
        styleFrom(column + run.start, run.style);
}
