// SPDX-License-Identifier: MIT
#include "TerminalSearch.h"

#include <algorithm>
#include <vector>

namespace {

// Searches text as it stands, and hex by first turning the view's text into a byte array with the
// text offset of each entry beside it. forText() or forHex() fixes the mode, and find() turns the
// selection into a start and an end for the search of that mode. Both searches look from the
// selection first and then through the whole text, so a lone match is found again even while it is
// selected.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool separates(QChar c)
{
    return c == u' ' || c == u'\n';
}

// The bytes of a hex view's entries and where each entry starts. An entry is two hex digits
// standing alone between blanks or line breaks; a time stamp or a notice is never one.
struct Entries {
    QByteArray bytes;
    std::vector<int> starts;
};

Entries entriesOf(QStringView text)
{
    Entries entries;
    const int size = int(text.size());
    for (int i = 0; i + 1 < size; ++i) {
        if (i > 0 && !separates(text[i - 1]))
            continue;
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        // A run of three digits such as 123 gives no entry: at the 1 the character behind the pair
        // is a digit, and at the 2 the character before it is one.
        if (high < 0 || low < 0 || (i + 2 < size && !separates(text[i + 2])))
            continue;
        entries.bytes += char(high * 16 + low);
        entries.starts.push_back(i);
        ++i;
    }
    return entries;
}

// Entries starting before offset.
int entriesBefore(const Entries& entries, int offset)
{
    return int(std::lower_bound(entries.starts.cbegin(), entries.starts.cend(), offset) -
               entries.starts.cbegin());
}

} // namespace

TerminalSearch TerminalSearch::forText(const QString& query)
{
    TerminalSearch search;
    search.text = query;
    return search;
}

std::optional<TerminalSearch> TerminalSearch::forHex(QStringView query)
{
    TerminalSearch search;
    search.hex = true;
    int high = -1;
    for (const QChar c : query) {
        if (c.isSpace())
            continue;
        const int value = hexValue(c);
        if (value < 0)
            return std::nullopt;
        if (high < 0) {
            high = value;
        } else {
            search.bytes += char(high * 16 + value);
            high = -1;
        }
    }
    // A high digit still waits for its partner, as the 0 does in "4 1 0", so the query is no whole
    // number of bytes. A blank query passes and gives an empty search.
    if (high >= 0)
        return std::nullopt;
    return search;
}

TerminalSearch::Match TerminalSearch::find(QStringView in, int selectionStart, int selectionLength,
                                           Direction direction) const
{
    if (isEmpty())
        return {};
    const int selectionEnd = selectionStart + selectionLength;
    return hex ? findBytes(in, selectionStart, selectionEnd, direction)
               : findText(in, selectionStart, selectionEnd, direction);
}

TerminalSearch::Match TerminalSearch::findText(QStringView in, int selectionStart, int selectionEnd,
                                               Direction direction) const
{
    qsizetype at = -1;
    if (direction == Direction::Next) {
        at = in.indexOf(text, selectionEnd, Qt::CaseInsensitive);
        if (at < 0)
            at = in.indexOf(text, 0, Qt::CaseInsensitive);
    } else {
        // At 0 the start position would be -1, which Qt counts from the end of the text; nothing
        // lies before the selection then, so the wrapped search below takes over. A match found
        // here may still reach into the selection.
        if (selectionStart > 0)
            at = in.lastIndexOf(text, selectionStart - 1, Qt::CaseInsensitive);
        if (at < 0)
            at = in.lastIndexOf(text, Qt::CaseInsensitive);
    }
    return at < 0 ? Match{} : Match{int(at), int(text.size())};
}

TerminalSearch::Match TerminalSearch::findBytes(QStringView in, int selectionStart, int selectionEnd,
                                                Direction direction) const
{
    const Entries entries = entriesOf(in);
    qsizetype at = -1;
    if (direction == Direction::Next) {
        at = entries.bytes.indexOf(bytes, entriesBefore(entries, selectionEnd));
        if (at < 0)
            at = entries.bytes.indexOf(bytes);
    } else {
        const int before = entriesBefore(entries, selectionStart);
        if (before > 0)
            at = entries.bytes.lastIndexOf(bytes, before - 1);
        if (at < 0)
            at = entries.bytes.lastIndexOf(bytes);
    }
    if (at < 0)
        return {};
    // From here on entry indexes become text offsets again. With entries at 0, 3 and 6 and two
    // bytes matched at index 1, start is 3 and the length 6 + 2 - 3 = 5, the blank between them
    // included.
    const int start = entries.starts[std::size_t(at)];
    const int lastDigits = entries.starts[std::size_t(at + bytes.size() - 1)];
    return Match{start, lastDigits + 2 - start};
}
