// SPDX-License-Identifier: MIT
// The console's screen against a reference emulator: each stream is replayed into the screen and
// cat into a tmux pane of the same size, and the rows must read the same. vi, top and a vttest
// session are recorded from the real programs.
#include "ConsoleScreen.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks ConsoleScreen by the text and the replies it gives back for fixed byte streams. In
// matchesTmux each stream goes two ways, through tmuxRows and through screenRows, which bring the
// pane and the screen to the same form, a list of rows without the scrollback. Where tmux cannot
// serve as the reference, the expected text stands in the test itself. Each test builds its own
// screen, so none depends on another having run.
constexpr int kRows = 24;
constexpr int kColumns = 80;
// Where screens of tests/app/console/streams/vttest.bin end.
constexpr qsizetype kVttestDeleteCharacter = 3523;
// Like the others, a length counted from the start of the recording: a prefix replays every screen
// before it too. A new recording needs new numbers.
constexpr qsizetype kVttestTabStops = 19986;
constexpr qsizetype kVttestJumpScroll = 35909;
constexpr qsizetype kVttestOriginMode = 36068;

// The rows tmux shows after a pane of kRows x kColumns has cat the stream through a raw tty.
QStringList tmuxRows(const QByteArray& stream, QTemporaryDir& dir)
{
    const QString path = dir.filePath("stream");
    QFile file(path);
    // An empty list fails the caller's row count, so a stream that was not written whole is never
    // compared.
    if (!file.open(QIODevice::WriteOnly) || file.write(stream) != stream.size())
        return {};
    // Closing flushes QFile's buffer, so cat finds the whole stream.
    file.close();
    const QString socket = dir.filePath("tmux");
    // A socket of its own and an empty configuration keep a running tmux server and the user's
    // settings out of the result.
    const QStringList tmux{"-S", socket, "-f", "/dev/null"};
    const auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.start("tmux", tmux + arguments);
        process.waitForFinished(30000);
        return process.readAllStandardOutput();
    };
    // Raw mode stops the tty from turning \n into \r\n, and -echo keeps tmux's replies to queries
    // in the stream from being printed in the pane. The sleep keeps the pane alive after cat,
    // since the session would otherwise end before its rows are captured.
    run({"new-session", "-d", "-x", QString::number(kColumns), "-y", QString::number(kRows),
         "stty raw -echo; cat '" + path + "'; tmux -S '" + socket + "' wait-for -S shown; sleep 60"});
    // tmux remembers a signal that comes before anyone waits, so it does not matter if cat
    // finishes first.
    run({"wait-for", "shown"});
    QStringList rows = QString::fromUtf8(run({"capture-pane", "-p"})).split('\n');
    run({"kill-server"});
    // Each captured row ends in a newline, so 24 rows split into 25 parts, the last one empty. If
    // tmux did not run, the one empty part goes too and the list is empty.
    if (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    return rows;
}

QStringList screenRows(const ConsoleScreen& screen)
{
    QStringList rows;
    // rowText counts from the oldest row of the scrollback, so the screen's own rows start at
    // scrollbackRows().
    for (int row = 0; row < screen.rows(); ++row)
        rows << screen.rowText(screen.scrollbackRows() + row);
    return rows;
}

QByteArray stream(const char* name)
{
    QFile file(QStringLiteral(QUARN_CONSOLE_STREAMS "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestConsoleScreen : public QObject {
    Q_OBJECT
private slots:
    void matchesTmux_data();
    void matchesTmux();
    void vttestOriginMode();
    void decLineDrawing();
    void scrollbackKeepsTheRowsThatLeftTheTop();
    void answersTheDevicesQueries_data();
    void answersTheDevicesQueries();
    void resizeKeepsTheCursorsRow();
};

void TestConsoleScreen::matchesTmux_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Must lie between 0 and the stream's size: the second write's length is the size less the
    // split, cast to an unsigned type.
    QTest::addColumn<int>("split"); // where the stream is cut in two writes

    QTest::newRow("vi editing a file") << stream("vi.bin") << 1000;
    QTest::newRow("top") << stream("top.bin") << 500;
    // A vttest session (VT102 insert and delete, then screen features), cut where a screen of it
    // is complete.
    const QByteArray vttest = stream("vttest.bin");
    QTest::newRow("vttest: delete character") << vttest.first(kVttestDeleteCharacter) << 2000;
    QTest::newRow("vttest: tab stops set and cleared") << vttest.first(kVttestTabStops) << 15000;
    QTest::newRow("vttest: jump scroll in the whole screen") << vttest.first(kVttestJumpScroll) << 30000;
    QTest::newRow("vttest: graphic rendition pattern") << vttest << 36000;
    // The literal is broken before the C because a hex escape takes every hex digit that follows:
    // \xb0C would be read as one number.
    const QByteArray utf8 = "caf\xc3\xa9 \xe2\x97\x8f 42\xc2\xb0"
                            "C \xe4\xb8\xad\xe6\x96\x87 wide\r\n";
    // The first four bytes are "caf" and \xc3, so \xa9 comes with the second write. A split of 7
    // ends after \xe2, with two bytes of the character still to come.
    QTest::newRow("UTF-8 split inside a character") << utf8 << 4;
    QTest::newRow("UTF-8 split inside a three-byte character") << utf8 << 7;
    // The cut at 20 falls inside the second colour sequence, after "\x1b[38;". Only text is
    // compared, so this shows that no part of a sequence is drawn.
    QTest::newRow("colours, bold, underline, reverse")
        << QByteArray("\x1b[1;31mred\x1b[0m \x1b[38;5;200mpink\x1b[0m \x1b[38;2;1;2;3mrgb\x1b[0m "
                      "\x1b[4munder\x1b[24m \x1b[7mreverse\x1b[27m \x1b[42;30mon green\x1b[0m\r\nnext\r\n")
        << 20;
    // The last line has no line end, so all 24 fit without scrolling. The line feed on row 10 then
    // scrolls rows 5 to 10 up by one, two lines are inserted at row 5, and the delete takes "new"
    // away again. Those rows end as blank, "row 6" to "row 9", blank, and the last row as "end
    // 24".
    QByteArray region = "\x1b[2J\x1b[H";
    for (int line = 1; line <= 24; ++line)
        region += "row " + QByteArray::number(line) + (line < 24 ? "\r\n" : "");
    region += "\x1b[5;10r\x1b[10;1H\r\nscrolled in\x1b[5;1H\x1b[2Lnew\x1b[1M\x1b[r\x1b[24;1Hend";
    QTest::newRow("scroll region, insert and delete lines") << region << 60;
    QTest::newRow("alternate screen left again")
        << QByteArray("primary text\r\n\x1b[?1049h\x1b[2Jalternate\x1b[?1049lafter") << 25;
    QTest::newRow("alternate screen kept")
        << QByteArray("primary text\r\n\x1b[?1049h\x1b[H\x1b[2Jon the alternate screen\x1b[3;5Hthere") << 25;
    // The hundred letters wrap into 80 and 20. In the digits, column 4 loses "34", three blanks
    // push the rest right, X replaces the 6 now in column 8 and the rest is erased, which leaves
    // "0125X" after three blanks.
    QTest::newRow("tabs, autowrap, insert and delete characters")
        << QByteArray("a\tb\tc\r\n") + QByteArray(100, 'w') +
               "\r\n0123456789\x1b[4G\x1b[2P\x1b[1G\x1b[3@\x1b[8GX\x1b[K\r\n\x1b[1;4r\x1b[1;1H"
        << 30;
    // The length is given because the literal holds NULs, at the first of which the constructor
    // would otherwise stop.
    QTest::newRow("NUL padding draws nothing") << QByteArray("a\0\0\0b\r\n\0\0c", 10) << 2;
    // Both erasures include the cursor's cell: the first row keeps "56789" after five blanks, the
    // second "abcd".
    QTest::newRow("erase in line and display")
        << QByteArray("0123456789\r\nabcdefghij\x1b[1;5H\x1b[1K\x1b[2;5H\x1b[0J") << 12;
}

void TestConsoleScreen::matchesTmux()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, split);
    QVERIFY(!bytes.isEmpty());
    QTemporaryDir dir;
    const QStringList expected = tmuxRows(bytes, dir);
    // Tells a tmux that failed from a screen that differs.
    QCOMPARE(expected.size(), kRows);

    ConsoleScreen screen(kRows, kColumns);
    screen.write(bytes.constData(), std::size_t(split));
    screen.write(bytes.constData() + split, std::size_t(bytes.size() - split));
    QCOMPARE(screenRows(screen), expected);
}

// tmux puts the first of these lines at the top, so vttest's own words are the reference here.
void TestConsoleScreen::vttestOriginMode()
{
    const QByteArray vttest = stream("vttest.bin").first(kVttestOriginMode);
    QCOMPARE(vttest.size(), kVttestOriginMode);
    ConsoleScreen screen(kRows, kColumns);
    screen.write(vttest.constData(), std::size_t(vttest.size()));
    const QStringList rows = screenRows(screen);
    QCOMPARE(rows[kRows - 2],
             QString("This line should be the one above the bottom of the screen. Push <RETURN>"));
    QCOMPARE(rows[kRows - 1], QString("Origin mode test. This line should be at the bottom of the screen."));
}

// tmux keeps the line-drawing set's letters and a flag, and capture-pane prints the letters, so
// the boxes are checked against VT100's own table.
void TestConsoleScreen::decLineDrawing()
{
    ConsoleScreen screen(4, 20);
    // \x1b(0 selects the line-drawing set and \x1b(B goes back to ASCII, so the same byte x is a
    // vertical line first and a letter later in the second row.
    const QByteArray box = "\x1b(0lqwk\r\nx x\x1b(B x\r\n\x1b(0mqvj\x1b(B plain";
    screen.write(box.constData(), std::size_t(box.size()));
    QCOMPARE(screen.rowText(0), QString::fromUtf16(u"\u250C\u2500\u252C\u2510"));
    QCOMPARE(screen.rowText(1), QString::fromUtf16(u"\u2502 \u2502 x"));
    QCOMPARE(screen.rowText(2), QString::fromUtf16(u"\u2514\u2500\u2534\u2518 plain"));
}

void TestConsoleScreen::scrollbackKeepsTheRowsThatLeftTheTop()
{
    ConsoleScreen screen(4, 20);
    QByteArray lines;
    const int count = ConsoleScreen::kScrollbackRows + 10;
    for (int line = 0; line < count; ++line)
        lines += "line " + QByteArray::number(line) + "\r\n";
    screen.write(lines.constData(), std::size_t(lines.size()));
    QCOMPARE(screen.scrollbackRows(), ConsoleScreen::kScrollbackRows);
    // The screen holds the last three lines and the cursor's empty row.
    QCOMPARE(screen.droppedRows(), count - 3 - ConsoleScreen::kScrollbackRows);
    QCOMPARE(screen.rowText(0), QString("line %1").arg(screen.droppedRows()));
    QCOMPARE(screen.rowText(screen.scrollbackRows()), QString("line %1").arg(count - 3));

    // Neither the alternate screen nor a region below the top feeds the scrollback.
    screen.write("\x1b[2;4r\x1b[4;1H\r\n\r\n\x1b[r\x1b[?1049h\r\n\r\n\r\n\r\n", 30);
    // The scrollback is already full, so any row added to it would push one out and raise this
    // number.
    QCOMPARE(screen.droppedRows(), count - 3 - ConsoleScreen::kScrollbackRows);

    screen.clear();
    QCOMPARE(screen.scrollbackRows(), 0);
    for (int row = 0; row < screen.rows(); ++row)
        QCOMPARE(screen.rowText(row), QString());
}

void TestConsoleScreen::answersTheDevicesQueries_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("cursor position report") << QByteArray("\x1b[3;7H\x1b[6n") << QByteArray("\x1b[3;7R");
    QTest::newRow("primary device attributes") << QByteArray("\x1b[c") << QByteArray("\x1b[?1;2c");
    QTest::newRow("device status") << QByteArray("\x1b[5n") << QByteArray("\x1b[0n");
    QTest::newRow("DECRQSS of the scroll region")
        << QByteArray("\x1b[2;10r\x1bP$qr\x1b\\") << QByteArray("\x1bP1$r2;10r\x1b\\");
    QTest::newRow("DECRQM of the cursor's visibility, as vim asks at start-up")
        << QByteArray("\x1b[?25l\x1b[?25$p") << QByteArray("\x1b[?25;2$y");
    QTest::newRow("text answers nothing") << QByteArray("plain text\r\n") << QByteArray();
}

void TestConsoleScreen::answersTheDevicesQueries()
{
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, answer);
    ConsoleScreen screen(24, 80);
    screen.write(query.constData(), std::size_t(query.size()));
    QCOMPARE(screen.takeOutput(), answer);
    // Taking the output empties it, so no answer goes to the device twice.
    QCOMPARE(screen.takeOutput(), QByteArray());
}

void TestConsoleScreen::resizeKeepsTheCursorsRow()
{
    ConsoleScreen screen(10, 20);
    const QByteArray lines("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\neight\r\nnine\r\nten");
    screen.write(lines.constData(), std::size_t(lines.size()));
    // Ten lines fill ten rows with the cursor on the last. Cutting to four has to take the rows
    // from the top: "one" to "six" go to the scrollback and "ten" stays under the cursor.
    screen.resize(4, 30);
    QCOMPARE(screen.rows(), 4);
    QCOMPARE(screen.columns(), 30);
    QCOMPARE(screen.rowText(screen.scrollbackRows() + 3), QString("ten"));
    QCOMPARE(screen.cursor().row, 3);
    QCOMPARE(screen.rowText(screen.scrollbackRows() - 1), QString("six"));

    // Rows come back from the scrollback when the screen grows again.
    screen.resize(10, 10);
    QCOMPARE(screen.scrollbackRows(), 0);
    QCOMPARE(screen.rowText(0), QString("one"));
    QCOMPARE(screen.cursor().row, 9);
}

QTEST_GUILESS_MAIN(TestConsoleScreen)
#include "tst_consolescreen.moc"
