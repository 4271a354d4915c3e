// SPDX-License-Identifier: MIT
#ifndef STYLERUNS_H
#define STYLERUNS_H

#include "TextStyle.h"

#include <vector>

// The styles of one line's characters, as runs: a run's style holds from its start up to the next
// run's start, the last run's to the end of the line, and the characters before the first run are
// plain. A line nobody styled holds no run and allocates nothing.
class StyleRuns {
public:
    struct Run {
        int start = 0;
        TextStyle style;
    };

    bool isEmpty() const { return runs.empty(); }
    const std::vector<Run>& list() const { return runs; }

    TextStyle at(int column) const;
    // Where the run that holds column ends, end at most.
    int runEnd(int column, int end) const;

    // The characters from column on take style; those after them, if any, are dropped first.
    void styleFrom(int column, const TextStyle& style);
    // The characters from column on went.
    void truncate(int column);
    // The first count characters went; the rest keep their styles.
    void dropFront(int count);
    // The runs from column on, counted from there.
    StyleRuns from(int column) const;
    // Appends tail, its first character going to column; column is at or after every run.
    void append(const StyleRuns& tail, int column);
    void clear() { runs.clear(); }

private:
    // The first run that starts after column.
    std::vector<Run>::const_iterator after(int column) const;

    std::vector<Run> runs;
};

#endif
