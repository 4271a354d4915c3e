// SPDX-License-Identifier: MIT
#ifndef TERMINALSEARCH_H
#define TERMINALSEARCH_H

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// Finds a text in a text view's text, or a byte sequence in a hex view's text. Both search the
// logical text, so a match may run across a wrapped row or a line break; in the hex view only the
// two-digit entries count, so a line break, a time stamp or a notice between two entries does not
// keep them from matching. Knows no view: it works on the text and the offsets a view gives.
class TerminalSearch {
public:
    enum class Direction { Next, Previous };
    struct Match {
        int start = -1;
        int length = 0;
        bool found() const { return start >= 0; }
    };

    // Letter case ignored.
    static TerminalSearch forText(const QString& query);
    // Hex digits, two a byte, blanks allowed anywhere; none when the query is anything else.
    static std::optional<TerminalSearch> forHex(QStringView query);

    bool isEmpty() const { return hex ? bytes.isEmpty() : text.isEmpty(); }
    // The first match after the selection (Next) or the last one before it (Previous), going
    // round the end of the text; an empty selection is the caret.
    Match find(QStringView in, int selectionStart, int selectionLength, Direction direction) const;

private:
    Match findText(QStringView in, int selectionStart, int selectionEnd, Direction direction) const;
    Match findBytes(QStringView in, int selectionStart, int selectionEnd, Direction direction) const;

    QString text;
    QByteArray bytes;
    bool hex = false;
};

#endif
