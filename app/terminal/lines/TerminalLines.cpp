// SPDX-License-Identifier: MIT
#include "TerminalLines.h"

#include <QList>
#include <algorithm>

namespace {

// Enough for the lines a block of short lines brings; longer lines give their storage back.
constexpr std::size_t kSpareLines = 256;
constexpr qsizetype kSpareCapacity = 1024;

} // namespace

int TerminalLines::totalRows() const
{
    return int(lines.back().firstRow - lines.front().firstRow) + lines.back().rows();
}

int TerminalLines::rowCount() const
{
    return lines.back().text.isEmpty() ? totalRows() - 1 : totalRows();
}

int TerminalLines::length() const
{
    return int(lines.back().firstOffset - lines.front().firstOffset) + int(lines.back().text.size());
}

void TerminalLines::setColumns(int columns)
{
    columnCount = std::max(1, columns);
    for (Line& line : lines)
        rewrap(line);
    reindexFrom(1);
}

void TerminalLines::append(QStringView text, const TextStyle& style)
{
    Line& last = lines.back();
    last.styles.styleFrom(int(last.text.size()), style);
    const int lastRowStart = last.wraps.empty() ? 0 : last.wraps.back();
    const qsizetype wanted = std::max<qsizetype>(columnCount, text.size());
    if (last.text.isEmpty() && last.text.capacity() < wanted)
        last.text.reserve(wanted); // not growing from nothing
    last.text.append(text);
    wrapFrom(last, lastRowStart);
}

void TerminalLines::appendLineBreak()
{
    Line next = freshLine();
    const Line& last = lines.back();
    next.firstRow = last.firstRow + last.rows();
    next.firstOffset = last.firstOffset + last.text.size() + 1;
    lines.push_back(std::move(next));
}

TerminalLines::Removed TerminalLines::deleteFirstRows(int rows, QString* removedText)
{
    Removed removed;
    while (rows > 0) {
        Line& first = lines.front();
        const int lineRows = first.rows();
        if (rows < lineRows) {
            // Greedy wrapping depends only on where a row starts, so the rest keeps its rows.
            const int cut = first.wraps[rows - 1];
            if (removedText)
                *removedText += QStringView(first.text).left(cut);
            first.text.remove(0, cut);
            first.styles.dropFront(cut);
            first.wraps.erase(first.wraps.begin(), first.wraps.begin() + rows);
            for (int& start : first.wraps)
                start -= cut;
            first.firstRow += rows;
            first.firstOffset += cut;
            removed.length += cut;
            removed.rows += rows;
            break;
        }
        if (lines.size() == 1) {
            // The last line has no line break to take along; it stays as an empty line.
            if (removedText)
                *removedText += first.text;
            removed.length += int(first.text.size());
            removed.rows += lineRows - 1;
            first.firstRow += lineRows - 1;
            first.firstOffset += first.text.size();
            first.text.clear();
            first.wraps.clear();
            first.styles.clear();
            break;
        }
        if (removedText)
            *removedText += first.text + kLineBreak;
        removed.length += int(first.text.size()) + 1;
        removed.rows += lineRows;
        rows -= lineRows;
        recycle(std::move(first));
        lines.pop_front();
    }
    return removed;
}

TerminalLines::Removed TerminalLines::trimToRowLimit(QString* removedText)
{
    return deleteFirstRows(rowCount() - kRowLimit, removedText);
}

TerminalLines::Pos TerminalLines::replace(Pos from, Pos to, QStringView text, const TextStyle& style)
{
    const QString tail = lines[to.line].text.mid(to.column);
    const StyleRuns tailStyles = lines[to.line].styles.from(to.column);
    lines.erase(lines.begin() + from.line + 1, lines.begin() + to.line + 1);
    lines[from.line].text.truncate(from.column);
    lines[from.line].styles.truncate(from.column);

    const QList<QStringView> parts = text.split(kLineBreak);
    lines[from.line].text.append(parts.front());
    lines[from.line].styles.styleFrom(from.column, style);
    for (int i = 1; i < int(parts.size()); ++i) {
        Line inserted;
        inserted.text = parts[i].toString();
        inserted.styles.styleFrom(0, style);
        lines.insert(lines.begin() + from.line + i, std::move(inserted));
    }
    const int lastLine = from.line + int(parts.size()) - 1;
    const int caretColumn = int(lines[lastLine].text.size());
    lines[lastLine].text.append(tail);
    lines[lastLine].styles.append(tailStyles, caretColumn);

    for (int i = from.line; i <= lastLine; ++i)
        rewrap(lines[i]);
    reindexFrom(from.line + 1);
    return Pos{lastLine, caretColumn};
}

void TerminalLines::clear()
{
    lines.clear();
    lines.push_back(Line{});
}

TerminalLines::RowRef TerminalLines::rowRef(int row) const
{
    const std::int64_t wanted = lines.front().firstRow + std::clamp(row, 0, totalRows() - 1);
    const auto after =
        std::upper_bound(lines.begin(), lines.end(), wanted,
                         [](std::int64_t value, const Line& line) { return value < line.firstRow; });
    const int index = int(after - lines.begin()) - 1;
    return RowRef{index, int(wanted - lines[index].firstRow)};
}

int TerminalLines::globalRow(Pos pos) const
{
    const Line& line = lines[pos.line];
    return int(line.firstRow - lines.front().firstRow) + rowOfColumn(line, pos.column);
}

int TerminalLines::rowStart(const Line& line, int row) const
{
    return row == 0 ? 0 : line.wraps[row - 1];
}

int TerminalLines::rowEnd(const Line& line, int row) const
{
    return row < int(line.wraps.size()) ? line.wraps[row] : int(line.text.size());
}

int TerminalLines::rowOfColumn(const Line& line, int column) const
{
    // A column where a row starts belongs to that row, not to the end of the one before.
    return int(std::upper_bound(line.wraps.begin(), line.wraps.end(), column) - line.wraps.begin());
}

TerminalLines::Pos TerminalLines::posInRow(RowRef ref, int column) const
{
    const Line& line = lines[ref.line];
    const int start = rowStart(line, ref.row);
    const int end = rowEnd(line, ref.row);
    // The end of a wrapped row is the next row's start; stop one short to stay on this row.
    const int last = ref.row == line.rows() - 1 ? end : end - 1;
    return Pos{ref.line, start + std::clamp(column, 0, last - start)};
}

TerminalLines::Pos TerminalLines::endPos() const
{
    return Pos{int(lines.size()) - 1, int(lines.back().text.size())};
}

TerminalLines::Pos TerminalLines::stepForward(Pos pos) const
{
    if (pos.column < int(lines[pos.line].text.size()))
        return Pos{pos.line, pos.column + 1};
    if (pos.line < int(lines.size()) - 1)
        return Pos{pos.line + 1, 0};
    return pos;
}

TerminalLines::Pos TerminalLines::stepBack(Pos pos) const
{
    if (pos.column > 0)
        return Pos{pos.line, pos.column - 1};
    if (pos.line > 0)
        return Pos{pos.line - 1, int(lines[pos.line - 1].text.size())};
    return pos;
}

int TerminalLines::offsetOf(Pos pos) const
{
    return int(lines[pos.line].firstOffset - lines.front().firstOffset) + pos.column;
}

TerminalLines::Pos TerminalLines::posOf(int offset) const
{
    const std::int64_t wanted = lines.front().firstOffset + std::clamp(offset, 0, length());
    const auto after =
        std::upper_bound(lines.begin(), lines.end(), wanted,
                         [](std::int64_t value, const Line& line) { return value < line.firstOffset; });
    const int index = int(after - lines.begin()) - 1;
    return Pos{index, int(wanted - lines[index].firstOffset)};
}

QString TerminalLines::text() const
{
    QString joined;
    joined.reserve(length());
    for (const Line& line : lines) {
        if (&line != &lines.front())
            joined += kLineBreak;
        joined += line.text;
    }
    return joined;
}

QString TerminalLines::textBetween(Pos from, Pos to) const
{
    if (!(from < to))
        return QString();
    if (from.line == to.line)
        return lines[from.line].text.mid(from.column, to.column - from.column);
    QString result = lines[from.line].text.mid(from.column);
    for (int i = from.line + 1; i < to.line; ++i)
        result += kLineBreak + lines[i].text;
    result += kLineBreak;
    result += QStringView(lines[to.line].text).left(to.column);
    return result;
}

TextStyle TerminalLines::styleAt(Pos pos) const
{
    return lines[pos.line].styles.at(pos.column);
}

void TerminalLines::wrapFrom(Line& line, int start) const
{
    const QChar* chars = line.text.constData();
    const int size = int(line.text.size());
    while (size - start > columnCount) {
        int next = start + columnCount;
        for (int i = next - 1; i > start; --i) {
            if (chars[i] == kBlank) {
                next = i + 1;
                break;
            }
        }
        line.wraps.push_back(next);
        start = next;
    }
}

void TerminalLines::rewrap(Line& line) const
{
    line.wraps.clear();
    wrapFrom(line, 0);
}

void TerminalLines::recycle(Line&& line)
{
    if (spare.size() < kSpareLines && line.text.capacity() <= kSpareCapacity)
        spare.push_back(std::move(line));
}

TerminalLines::Line TerminalLines::freshLine()
{
    if (spare.empty())
        return Line{};
    Line line = std::move(spare.back());
    spare.pop_back();
    line.text.resize(0); // keeps the capacity, unlike clear()
    line.wraps.clear();
    line.styles.clear();
    return line;
}

void TerminalLines::reindexFrom(int index)
{
    for (int i = std::max(1, index); i < int(lines.size()); ++i) {
        const Line& previous = lines[i - 1];
        lines[i].firstRow = previous.firstRow + previous.rows();
        lines[i].firstOffset = previous.firstOffset + previous.text.size() + 1;
    }
}
