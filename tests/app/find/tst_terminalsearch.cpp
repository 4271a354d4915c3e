// SPDX-License-Identifier: MIT
#include "TerminalSearch.h"

#include <QtTest>

using Direction = TerminalSearch::Direction;
Q_DECLARE_METATYPE(Direction)

namespace {

// A hex view's text as the views render "Hello" CR LF with "Use CR LF" off, then "AB" with stamps.
const QString kHex = QStringLiteral("48 65 6c 6c 6f 0d \n0a \n12:00:01.250 41 42 \n12:00:01.250 43 ");

} // namespace

// Searches are checked as pure functions of text, selection and direction. Text and hex queries
// share the same columns: the selection says where to start, and a match comes back as a start and
// length in the view's text, not in bytes.
class TestTerminalSearch : public QObject {
    Q_OBJECT

    void addColumns()
    {
        // The rows stream their values in this order and with these types, so a change here has to
        // be made in both data methods.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<int>("start"); // -1: no match
        QTest::addColumn<int>("length");
    }

private slots:
    // The text holds "abc" at 0, 4 and 8 when letter case is ignored. Next looks from the end of
    // the selection, Previous before its start, and both go round once.
    void findsText_data()
    {
        addColumns();
        const QString three = QStringLiteral("abc ABC aBc");
        // From caret 1 the match at 0 is already behind, so 4 is found.
        QTest::newRow("first after the caret") << three << "abc" << 1 << 0 << Direction::Next << 4 << 3;
        QTest::newRow("letter case ignored") << three << "ABC" << 0 << 0 << Direction::Next << 0 << 3;
        QTest::newRow("next leaves the selected match")
            << three << "abc" << 4 << 3 << Direction::Next << 8 << 3;
        QTest::newRow("next goes round the end") << three << "abc" << 8 << 3 << Direction::Next << 0 << 3;
        QTest::newRow("previous before the selection")
            << three << "abc" << 8 << 3 << Direction::Previous << 4 << 3;
        QTest::newRow("previous goes round the start")
            << three << "abc" << 0 << 3 << Direction::Previous << 8 << 3;
        // A match that ends exactly at the caret, 8 + 3 = 11, counts as before it.
        QTest::newRow("previous from the caret at the end")
            << three << "abc" << 11 << 0 << Direction::Previous << 8 << 3;
        // Going round has to include the selection itself, or a single match would be lost on the
        // second search.
        QTest::newRow("the only match found again") << "xx abc"
                                                    << "abc" << 3 << 3 << Direction::Next << 3 << 3;
        // The query is taken literally, though "^" and "[" would be special in a pattern.
        QTest::newRow("caret forms are text") << "a^Mb^[c"
                                              << "^[c" << 0 << 0 << Direction::Next << 4 << 3;
        QTest::newRow("no match") << three << "abd" << 0 << 0 << Direction::Next << -1 << 0;
        QTest::newRow("no match backwards") << three << "abd" << 5 << 0 << Direction::Previous << -1 << 0;
    }

    void findsText()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(Direction, direction);
        QFETCH(int, start);
        QFETCH(int, length);
        // forText() gives a search directly, while forHex() gives an optional: any text can be
        // searched for, but not any text is valid hex.
        const TerminalSearch::Match match =
            TerminalSearch::forText(query).find(text, selectionStart, selectionLength, direction);
        QCOMPARE(match.start, start);
        QCOMPARE(match.found(), start >= 0);
        // Without a match the length has no meaning and is not compared.
        if (match.found())
            QCOMPARE(match.length, length);
    }

    void findsBytes_data()
    {
        addColumns();
        // Offsets of the two bytes that follow stamps: 36 for 41 and 56 for 43. The other offsets
        // can be counted from the start: "48" is at 0, "0d" at 15, "0a" at 19.
        const int a = int(kHex.indexOf(QStringLiteral("41 ")));
        const int c = int(kHex.indexOf(QStringLiteral("43 ")));
        // The match runs from "0d" at 15 to the end of "0a" at 21, so the blank and line break
        // between them count in its length of 6.
        QTest::newRow("across a line break") << kHex << "0d0a" << 0 << 0 << Direction::Next << 15 << 6;
        // Blanks are dropped before digits are paired, so "0 a" is still one byte.
        QTest::newRow("blanks anywhere, either case")
            << kHex << " 0D 0 a " << 0 << 0 << Direction::Next << 15 << 6;
        QTest::newRow("a whole line with its end")
            << kHex << "48656c6c6f0d0a" << 0 << 0 << Direction::Next << 0 << 21;
        // "42" starts at 39 and "43" ends at 58. The length 19 takes in the line break and the
        // whole stamp, though neither is part of the query.
        QTest::newRow("across a stamp")
            << kHex << "4243" << 0 << 0 << Direction::Next << a + 3 << c + 2 - a - 3;
        QTest::newRow("line feed, then a stamped line")
            << kHex << "0a 41" << 0 << 0 << Direction::Next << 19 << a + 2 - 19;
        QTest::newRow("next after the selection") << kHex << "6c" << 6 << 2 << Direction::Next << 9 << 2;
        QTest::newRow("next goes round the end") << kHex << "6c" << 9 << 2 << Direction::Next << 6 << 2;
        QTest::newRow("previous before the selection")
            << kHex << "6c" << 9 << 2 << Direction::Previous << 6 << 2;
        QTest::newRow("previous goes round the start")
            << kHex << "6c" << 6 << 2 << Direction::Previous << 9 << 2;
        // The stamp's "12" and "00" are no entries.
        QTest::newRow("a stamp is no byte") << kHex << "12" << 0 << 0 << Direction::Next << -1 << 0;
        // The same form as HoldQueue::dropNotice() gives. Its "12" looks like a byte, but the line
        // is no data.
        QTest::newRow("a notice is no byte") << QStringLiteral("[12 held bytes dropped]\n41 ") << "12" << 0
                                             << 0 << Direction::Next << -1 << 0;
        // Both bytes occur, but only in the other order.
        QTest::newRow("no match") << kHex << "0a0d" << 0 << 0 << Direction::Next << -1 << 0;
    }

    void findsBytes()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(Direction, direction);
        QFETCH(int, start);
        QFETCH(int, length);
        const std::optional<TerminalSearch> search = TerminalSearch::forHex(query);
        // Has to come before the search is used: an invalid query leaves the optional empty.
        QVERIFY(search);
        const TerminalSearch::Match match = search->find(text, selectionStart, selectionLength, direction);
        QCOMPARE(match.start, start);
        if (match.found())
            QCOMPARE(match.length, length);
    }

    // Invalid and empty are different answers: a bad query gives no search at all, an empty one a
    // valid search that finds nothing.
    void hexQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("empty");
        QTest::newRow("pairs") << "0d0a" << true << false;
        QTest::newRow("blanks") << " 0d  0a\t" << true << false;
        QTest::newRow("nothing") << "" << true << true;
        QTest::newRow("only blanks") << "   " << true << true;
        // Three digits leave one without a partner; it is refused rather than padded.
        QTest::newRow("odd digit count") << "0d0" << false << false;
        QTest::newRow("not a digit") << "0g" << false << false;
        QTest::newRow("prefix") << "0x0d" << false << false;
    }

    void hexQueries()
    {
        QFETCH(QString, query);
        QFETCH(bool, valid);
        QFETCH(bool, empty);
        const std::optional<TerminalSearch> search = TerminalSearch::forHex(query);
        QCOMPARE(search.has_value(), valid);
        // Only a valid query has a search to ask, so the "empty" column of the invalid rows is
        // never read.
        if (search)
            QCOMPARE(search->isEmpty(), empty);
        // An empty search finds nothing and is no miss either: the window ignores it.
        if (search && empty)
            QVERIFY(!search->find(kHex, 0, 0, Direction::Next).found());
    }
};

QTEST_GUILESS_MAIN(TestTerminalSearch)
#include "tst_terminalsearch.moc"
