// SPDX-License-Identifier: MIT
#ifndef TERMINALLINES_H
#define TERMINALLINES_H

#include "StyleRuns.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <deque>
#include <vector>

// The text of a terminal view without the widget: logical lines, each wrapped into rows of a fixed
// number of columns at the last blank that fits, else at the width. Every line knows its first row
// and its first character, so finding a row or an offset is a binary search, not a walk.
class TerminalLines {
public:
    static constexpr int kRowLimit = 1000;
    // Where a row may wrap, and what separates lines in the text.
    static constexpr QChar kBlank{u' '};
    static constexpr QChar kLineBreak{u'\n'};

    // A logical line and where its rows start. The first row starts at 0 and is not stored, so a
    // line that fits in one row allocates nothing beyond its text.
    struct Line {
        QString text;
        std::vector<int> wraps;
        StyleRuns styles;
        // Counted from the first line ever held, so dropping lines at the top changes none of them.
        std::int64_t firstRow = 0;
        std::int64_t firstOffset = 0;
        int rows() const { return int(wraps.size()) + 1; }
    };
    struct Pos {
        int line = 0;
        int column = 0;
        bool operator==(const Pos& other) const { return line == other.line && column == other.column; }
        bool operator!=(const Pos& other) const { return !(*this == other); }
        bool operator<(const Pos& other) const
        {
            return line < other.line || (line == other.line && column < other.column);
        }
    };
    struct RowRef {
        int line = 0;
        int row = 0; // within the line
    };
    struct Removed {
        int rows = 0;
        int length = 0;
    };

    int lineCount() const { return int(lines.size()); }
    const Line& line(int index) const { return lines[index]; }
    int totalRows() const; // including an empty last row
    int rowCount() const;  // an empty last row after a line break not counted
    int length() const;    // characters of text(), line breaks included
    int columns() const { return columnCount; }
    void setColumns(int columns);

    // Editing at the end.
    void append(QStringView text, const TextStyle& style = {}); // no line break in text
    void appendLineBreak();
    // The same rows remain as after that many single deletions; removedText, when given, gets the
    // text that went.
    Removed deleteFirstRows(int rows, QString* removedText = nullptr);
    Removed trimToRowLimit(QString* removedText = nullptr);
    // Editing anywhere; returns the position just after the new text.
    Pos replace(Pos from, Pos to, QStringView text, const TextStyle& style = {});
    void clear();

    // Rows and positions.
    RowRef rowRef(int row) const; // clamped to the rows held
    int globalRow(Pos pos) const;
    int rowStart(const Line& line, int row) const;
    int rowEnd(const Line& line, int row) const; // excludes the next row's start
    int rowOfColumn(const Line& line, int column) const;
    Pos posInRow(RowRef ref, int column) const;
    Pos endPos() const;
    Pos stepForward(Pos pos) const;
    Pos stepBack(Pos pos) const;

    // Offsets into text().
    int offsetOf(Pos pos) const;
    Pos posOf(int offset) const;
    QString text() const; // lines joined with '\n'
    QString textBetween(Pos from, Pos to) const;
    TextStyle styleAt(Pos pos) const;

private:
    void wrapFrom(Line& line, int start) const;
    void rewrap(Line& line) const;
    // Sets the first row and offset of every line from index on, after lines before it changed.
    void reindexFrom(int index);
    // A line gone at the top keeps its storage for a line to come: a flood of short lines then
    // allocates nothing per line.
    void recycle(Line&& line);
    Line freshLine();

    std::deque<Line> lines{Line{}};
    std::vector<Line> spare;
    int columnCount = 1;
};

#endif
