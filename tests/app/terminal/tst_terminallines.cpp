// SPDX-License-Identifier: MIT
#include "TerminalLines.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

using Pos = TerminalLines::Pos;

// Cuts each line's text at its row bounds, which are offsets within that line. Line breaks are not
// part of the result, and an empty line gives one empty row.
QStringList rowsOf(const TerminalLines& lines)
{
    QStringList rows;
    for (int i = 0; i < lines.lineCount(); ++i) {
        const TerminalLines::Line& line = lines.line(i);
        for (int row = 0; row < line.rows(); ++row) {
            const int start = lines.rowStart(line, row);
            rows << line.text.mid(start, lines.rowEnd(line, row) - start);
        }
    }
    return rows;
}

TextStyle styleNumber(quint32 number)
{
    // Plain half the time, so runs also end in plain text.
    TextStyle style;
    // Odd numbers give a style and even ones stay plain: 3 gives a red of 120 and attributes 3.
    // The callers pass 0 to 5, so the red reaches 200 at most and fits its byte.
    if (number % 2 == 1) {
        style.foreground = TextStyle::rgb(std::uint8_t(number * 40), 0, 0);
        style.attributes = std::uint8_t(number % 7);
    }
    return style;
}

} // namespace

// The view's text apart from the widget: wrapping, trimming and the row and offset index.
class TerminalLinesTest : public QObject {
    Q_OBJECT

private slots:
    void wrapping_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("fits") << 10 << "abc" << QStringList{"abc"};
        QTest::newRow("exactly the width") << 3 << "abc" << QStringList{"abc"};
        // The first ten characters are "aaaa bb cc" with the last blank at index 7. The row ends
        // after that blank and keeps it, which makes eight characters.
        QTest::newRow("at the last blank") << 10 << "aaaa bb cccccc" << QStringList{"aaaa bb ", "cccccc"};
        QTest::newRow("no blank") << 4 << "abcdefghij" << QStringList{"abcd", "efgh", "ij"};
        // Breaking after the blank at index 0 would leave a row of one blank, so the row is filled
        // to the width instead.
        QTest::newRow("blank first in the row") << 4 << " abcdefg" << QStringList{" abc", "defg"};
        QTest::newRow("line breaks") << 4 << "ab\n\nabcde" << QStringList{"ab", "", "abcd", "e"};
    }

    void wrapping()
    {
        QFETCH(int, columns);
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        // Piece by piece at the end, and in one edit: the same rows.
        TerminalLines appended;
        appended.setColumns(columns);
        // Breaks go between the pieces, not after the last, so a text without a final break does
        // not gain one.
        const QStringList pieces = text.split('\n');
        for (int i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                appended.appendLineBreak();
            // One code unit at a time, so the last row has to be wrapped anew whenever a growing
            // word passes the width.
            for (const QChar c : pieces[i])
                appended.append(QStringView(&c, 1));
        }
        QCOMPARE(rowsOf(appended), rows);
        TerminalLines replaced;
        replaced.setColumns(columns);
        // On empty lines both ends are the start, so this replacement is a plain insertion.
        replaced.replace(Pos{}, Pos{}, text);
        QCOMPARE(rowsOf(replaced), rows);
        QCOMPARE(replaced.text(), text);
        QCOMPARE(replaced.totalRows(), rows.size());
    }

    void trimmingInOneStepEqualsSingleRows()
    {
        TerminalLines once;
        once.setColumns(7);
        // A fixed seed, so a failure comes back with the same steps on the next run.
        QRandomGenerator random(3);
        for (int i = 0; i < 3000; ++i) {
            if (random.bounded(9) == 0)
                once.appendLineBreak();
            else
                once.append(random.bounded(3) == 0 ? u" " : u"abcd");
        }
        // Copied before the trim, so both start from the same lines.
        TerminalLines single = once;
        const int excess = once.rowCount() - TerminalLines::kRowLimit;
        // Makes sure the input is long enough for the trim to have real work; otherwise the
        // comparison would prove little.
        QVERIFY(excess > 100);
        QString removed;
        const TerminalLines::Removed gone = once.trimToRowLimit(&removed);
        for (int i = 0; i < excess; ++i)
            single.deleteFirstRows(1);
        QCOMPARE(once.rowCount(), TerminalLines::kRowLimit);
        QCOMPARE(gone.rows, excess);
        QCOMPARE(gone.length, removed.size());
        QCOMPARE(once.text(), single.text());
        QCOMPARE(rowsOf(once), rowsOf(single));
        // A second trim finds nothing over the limit.
        QCOMPARE(once.trimToRowLimit().rows, 0);
    }

    void linesAfterTrimmingHoldOnlyTheirOwnText()
    {
        // Lines come and go at the top many times over; what went and what stays is all that came.
        TerminalLines lines;
        lines.setColumns(6);
        QString sent;
        // Never emptied between rounds: trimToRowLimit must add to it, so that it holds all that
        // ever left the top.
        QString removed;
        QRandomGenerator random(5);
        for (int round = 0; round < 20; ++round) {
            for (int i = 0; i < 400; ++i) {
                // One to fourteen copies of the round's own letter, 'a' in the first round and 't'
                // in the last, so text left over from another round stands out.
                const QString piece = QString(int(random.bounded(1, 15)), QChar(u'a' + round));
                lines.append(piece);
                sent += piece;
                if (random.bounded(2) == 0) {
                    lines.appendLineBreak();
                    sent += u'\n';
                }
            }
            lines.trimToRowLimit(&removed);
            QCOMPARE(removed + lines.text(), sent);
            QCOMPARE(lines.text().size(), lines.length());
        }
    }

    // Random edits, each followed by a full walk over lines and rows. The walk counts rows and
    // offsets by itself and compares them with what the lookups in both directions return.
    void indexAgreesWithAWalk()
    {
        TerminalLines lines;
        lines.setColumns(5);
        QRandomGenerator random(11);
        for (int step = 0; step < 400; ++step) {
            switch (random.bounded(6)) {
            case 0:
                lines.appendLineBreak();
                break;
            case 1:
                lines.deleteFirstRows(int(random.bounded(4)));
                break;
            case 2: {
                const Pos from = lines.posOf(int(random.bounded(lines.length() + 1)));
                // The sum can pass the end of the text by up to seven, so posOf has to cope with
                // such offsets.
                const Pos to = lines.posOf(lines.offsetOf(from) + int(random.bounded(8)));
                lines.replace(from, to, u"x y\nz");
                break;
            }
            case 3:
                // Three to eight columns; a change of width moves the row bounds of the lines
                // already there.
                lines.setColumns(3 + int(random.bounded(6)));
                break;
            default:
                lines.append(u"ab cdefg");
            }
            // Every row and every offset found through the index lands where a walk finds it.
            int row = 0;
            int offset = 0;
            for (int i = 0; i < lines.lineCount(); ++i) {
                const TerminalLines::Line& line = lines.line(i);
                for (int r = 0; r < line.rows(); ++r, ++row) {
                    QCOMPARE(lines.rowRef(row).line, i);
                    QCOMPARE(lines.rowRef(row).row, r);
                    QCOMPARE(lines.globalRow(Pos{i, lines.rowStart(line, r)}), row);
                }
                QCOMPARE(lines.offsetOf(Pos{i, 0}), offset);
                QCOMPARE(lines.posOf(offset), (Pos{i, 0}));
                // The one added is the line break. The last line has none, so the sum ends one too
                // high: "ab" and "cd" give 3 + 3 = 6 for a length of 5, hence the offset - 1
                // below.
                offset += int(line.text.size()) + 1;
            }
            QCOMPARE(row, lines.totalRows());
            QCOMPARE(offset - 1, lines.length());
            QCOMPARE(lines.text().size(), lines.length());
        }
    }

    void stylesStayWithTheirCharacters()
    {
        // Against a model that keeps a style per character, through every kind of edit.
        TerminalLines lines;
        lines.setColumns(6);
        QString text;
        // One entry for each code unit of text, line breaks included, so an offset means the same
        // in both. Every edit below must change the two alike.
        std::vector<TextStyle> styles;
        QRandomGenerator random(17);
        for (int step = 0; step < 2000; ++step) {
            const TextStyle style = styleNumber(random.bounded(6u));
            switch (random.bounded(5)) {
            case 0:
                lines.appendLineBreak();
                text += u'\n';
                styles.emplace_back();
                break;
            case 1: {
                const TerminalLines::Removed removed = lines.deleteFirstRows(int(random.bounded(3)));
                // The removed length counts line breaks as well, so it can be cut from the text
                // and the styles directly.
                text.remove(0, removed.length);
                styles.erase(styles.begin(), styles.begin() + removed.length);
                break;
            }
            case 2: {
                const int from = int(random.bounded(lines.length() + 1));
                const int to = std::min(lines.length(), from + int(random.bounded(9)));
                const QString inserted = random.bounded(2) ? QStringLiteral("pq\nr") : QStringLiteral("st");
                lines.replace(lines.posOf(from), lines.posOf(to), inserted, style);
                text.replace(from, to - from, inserted);
                // The old styles go before the new ones are inserted, as from keeps its meaning
                // and to does not.
                styles.erase(styles.begin() + from, styles.begin() + to);
                styles.insert(styles.begin() + from, size_t(inserted.size()), style);
                break;
            }
            default: {
                const QString piece(int(random.bounded(1, 5)), QChar(u'a' + step % 26));
                lines.append(piece, style);
                text += piece;
                styles.insert(styles.end(), size_t(piece.size()), style);
            }
            }
            QCOMPARE(lines.text(), text);
            for (int offset = 0; offset < int(text.size()); ++offset) {
                // Line breaks are passed over: the model has an entry for them, but no line holds
                // a character there to ask about.
                if (text[offset] != u'\n' && lines.styleAt(lines.posOf(offset)) != styles[size_t(offset)])
                    QFAIL(qPrintable(QStringLiteral("step %1, offset %2").arg(step).arg(offset)));
            }
        }
    }

    void plainTextHoldsNoRuns()
    {
        TerminalLines lines;
        lines.setColumns(4);
        for (int i = 0; i < 50; ++i) {
            // A default style passed explicitly must count as plain and leave no run behind, also
            // across the wrapping, the breaks and the deletion below.
            lines.append(u"plain text", TextStyle());
            if (i % 3 == 0)
                lines.appendLineBreak();
        }
        lines.deleteFirstRows(7);
        for (int i = 0; i < lines.lineCount(); ++i)
            QVERIFY(lines.line(i).styles.isEmpty());
    }
};

// No application object is created, as nothing here uses an event loop or a widget.
QTEST_APPLESS_MAIN(TerminalLinesTest)
#include "tst_terminallines.moc"
