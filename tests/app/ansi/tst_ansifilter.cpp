// SPDX-License-Identifier: MIT
#include "AnsiFilter.h"
#include "AnsiPalette.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>
#include <vector>

// Lets QVariant hold a TextStyle, which the StyleRunList column of the data table needs.
Q_DECLARE_METATYPE(TextStyle)

namespace {

// What a text view would get: the bytes shown and the style of each.
struct Shown : AnsiFilter::Sink {
    QByteArray bytes;
    std::vector<TextStyle> styles;
    TextStyle style;

    // Stores one style per byte, the one last announced through styled(), so a style change has to
    // arrive before the bytes it applies to.
    void shown(const std::uint8_t* shownBytes, int count) override
    {
        bytes.append(reinterpret_cast<const char*>(shownBytes), count);
        styles.insert(styles.end(), std::size_t(count), style);
    }
    void styled(const TextStyle& newStyle) override { style = newStyle; }
};

// The shown text of a case, and the styles of its characters in runs: {count, style}.
using StyleRunList = QList<QPair<int, TextStyle>>;

TextStyle style(TextStyle::Colour foreground, TextStyle::Colour background = TextStyle::kViewColour,
                std::uint8_t attributes = 0)
{
    return TextStyle{foreground, background, attributes};
}

TextStyle attributes(std::uint8_t attributes)
{
    return style(TextStyle::kViewColour, TextStyle::kViewColour, attributes);
}

TextStyle::Colour palette(int index)
{
    return ansiPaletteColour(index);
}

Shown filtered(const QList<QByteArray>& blocks, bool flush = false)
{
    // One filter takes all the blocks, so a sequence cut between two of them must be pieced
    // together. Without flush, an unfinished one at the end is missing from the result.
    AnsiFilter filter;
    Shown shown;
    for (const QByteArray& block : blocks)
        filter.write(reinterpret_cast<const std::uint8_t*>(block.constData()), int(block.size()), shown);
    if (flush)
        filter.flush(shown);
    return shown;
}

// Turns {{20, green}, {2, plain}} into 22 entries, one per shown byte, to be compared with
// Shown::styles.
std::vector<TextStyle> expand(const StyleRunList& runs)
{
    std::vector<TextStyle> styles;
    for (const auto& [count, style] : runs)
        styles.insert(styles.end(), std::size_t(count), style);
    return styles;
}

// Every sequence the filter takes out of the stream: a control sequence, a string command
// (BEL ends only the operating-system command), or ESC with intermediates and a final byte.
const QRegularExpression& recognised()
{
    // The last alternative leaves out P, X, [, ], ^ and _, which open longer sequences. Otherwise
    // an unfinished ESC [ would pass for a complete two-byte sequence.
    static const QRegularExpression sequence(
        QStringLiteral("\\x1b(?:\\[[\\x30-\\x3f]*[\\x20-\\x2f]*[\\x40-\\x7e]"
                       "|\\][\\x20-\\x7e\\x80-\\xff]*(?:\\x07|\\x1b\\\\)"
                       "|[PX^_][\\x20-\\x7e\\x80-\\xff]*\\x1b\\\\"
                       "|[\\x20-\\x2f]+[\\x30-\\x7e]|[\\x30-\\x4f\\x51-\\x57\\x59\\x5a\\x5c\\x60-\\x7e])"));
    return sequence;
}

// The stream without the sequences that fit the bound, from the grammar alone.
QByteArray withoutSequences(const QByteArray& stream)
{
    // Latin-1 makes one character of each byte, so an index into text is also an index into
    // stream.
    const QString text = QString::fromLatin1(stream);
    QByteArray kept;
    for (qsizetype i = 0; i < text.size();) {
        // The match must start exactly at i; a plain search would find a later sequence and skip
        // the bytes before it.
        const QRegularExpressionMatch match = recognised().match(
            text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (match.hasMatch() && match.capturedLength() <= AnsiFilter::kMaxSequence) {
            i += match.capturedLength();
            continue;
        }
        // For an overlong sequence only its ESC is kept here and the scan goes on at the next
        // byte, so the ST at its end is still found and removed by itself.
        kept += stream[i++];
    }
    return kept;
}

} // namespace

class AnsiFilterTest : public QObject {
    Q_OBJECT

private slots:
    // Each row holds the raw stream, the bytes that should be shown and their styles in runs. The
    // run lengths must add up to the number of shown bytes, line ends included.
    void cases_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<StyleRunList>("styles");
        const TextStyle plain;
        const TextStyle green = style(palette(2));
        const TextStyle boldGreen = style(palette(2), TextStyle::kViewColour, TextStyle::Bold);
        const TextStyle boldBlue = style(palette(4), TextStyle::kViewColour, TextStyle::Bold);

        // The 20 green bytes end before the reset, so CR and LF are plain.
        QTest::newRow("log line, info")
            << QByteArray("\x1b[0;32mI (123) app: started\x1b[0m\r\n")
            << QByteArray("I (123) app: started\r\n") << StyleRunList{{20, green}, {2, plain}};
        QTest::newRow("log lines, warning and error")
            << QByteArray("\x1b[0;33mW (7) w\x1b[0m\n\x1b[1;31mE (8) e\x1b[0m\n")
            << QByteArray("W (7) w\nE (8) e\n")
            << StyleRunList{{7, style(palette(3))},
                            {1, plain},
                            {7, style(palette(1), 0, TextStyle::Bold)},
                            {1, plain}};
        // Paste mode and window title leave nothing behind, and parameters with a leading zero
        // count as usual: 01 is bold, 00 resets.
        QTest::newRow("prompt with bracketed paste")
            << QByteArray(
                   "\x1b[?2004h\x1b]0;root@board: ~\x07\x1b[01;32mroot@board\x1b[00m:\x1b[01;34m~\x1b[00m# ")
            << QByteArray("root@board:~# ")
            << StyleRunList{{10, boldGreen}, {1, plain}, {1, boldBlue}, {2, plain}};
        // Background, foreground and bold come in one sequence and in no special order.
        QTest::newRow("ls colours") << QByteArray("\x1b[0m\x1b[01;34mbin\x1b[0m  \x1b[40;33;01mtty\x1b[0m")
                                    << QByteArray("bin  tty")
                                    << StyleRunList{{3, boldBlue},
                                                    {2, plain},
                                                    {3, style(palette(3), palette(0), TextStyle::Bold)}};
        // 208 - 16 = 192 = 5 * 36 + 2 * 6 + 0, so the cube steps are 5, 2 and 0, which stand for
        // 255, 135 and 0.
        QTest::newRow("256 colours: cube") << QByteArray("\x1b[38;5;208mX") << QByteArray("X")
                                           << StyleRunList{{1, style(TextStyle::rgb(255, 135, 0))}};
        // The ramp starts at 232 with 8 and rises by 10: 8 + 12 * 10 = 128.
        QTest::newRow("256 colours: grey ramp, background")
            << QByteArray("\x1b[48;5;244mX") << QByteArray("X")
            << StyleRunList{{1, style(0, TextStyle::rgb(128, 128, 128))}};
        // Indexes below 16 come from the palette, not from the cube.
        QTest::newRow("256 colours: the standard sixteen")
            << QByteArray("\x1b[38;5;9mX") << QByteArray("X") << StyleRunList{{1, style(palette(9))}};
        // 21 - 16 = 5 is the top blue step with no red or green.
        QTest::newRow("256 colours with colons") << QByteArray("\x1b[38:5:21mX") << QByteArray("X")
                                                 << StyleRunList{{1, style(TextStyle::rgb(0, 0, 255))}};
        // The first colour must use up exactly its five parameters, or 48 would not be seen as the
        // start of the second.
        QTest::newRow("24-bit") << QByteArray("\x1b[38;2;10;20;30;48;2;200;100;0mX") << QByteArray("X")
                                << StyleRunList{
                                       {1, style(TextStyle::rgb(10, 20, 30), TextStyle::rgb(200, 100, 0))}};
        // The empty field after the 2 is the colour space. With it the colour starts one field
        // later; without it, right after the 2.
        QTest::newRow("24-bit with colons and a colour space")
            << QByteArray("\x1b[38:2::10:20:30mX\x1b[38:2:40:50:60mY") << QByteArray("XY")
            << StyleRunList{{1, style(TextStyle::rgb(10, 20, 30))}, {1, style(TextStyle::rgb(40, 50, 60))}};
        // 300 and 256 exceed 255, so both colours are dropped together with their parameters. Y
        // stays merely bold: the 1 and 2 of its failed colour are not taken as attributes.
        QTest::newRow("colour out of range changes nothing, the rest applies")
            << QByteArray("\x1b[38;5;300;1mX\x1b[38;2;1;2;256mY") << QByteArray("XY")
            << StyleRunList{{2, attributes(TextStyle::Bold)}};
        // 90 to 97 select palette entries 8 to 15 as foreground and 100 to 107 as background, so
        // 91 is entry 9 and 104 entry 12.
        QTest::newRow("bright colours") << QByteArray("\x1b[91;104mX") << QByteArray("X")
                                        << StyleRunList{{1, style(palette(9), palette(12))}};
        // 39 resets only the foreground and 49 only the background, so Y keeps its background.
        QTest::newRow("default colours")
            << QByteArray("\x1b[31;42mX\x1b[39mY\x1b[49mZ") << QByteArray("XYZ")
            << StyleRunList{{1, style(palette(1), palette(2))}, {1, style(0, palette(2))}, {1, plain}};
        // 22 ends bold and faint together. 4:0 means no underline, so E must stay plain and not be
        // read as a bare 4.
        QTest::newRow("attributes on and off")
            << QByteArray("\x1b[1;2;3;4;7mA\x1b[22mB\x1b[23;24mC\x1b[27mD\x1b[4:0mE") << QByteArray("ABCDE")
            << StyleRunList{{1, attributes(TextStyle::Bold | TextStyle::Faint | TextStyle::Italic |
                                           TextStyle::Underline | TextStyle::Reverse)},
                            {1, attributes(TextStyle::Italic | TextStyle::Underline | TextStyle::Reverse)},
                            {1, attributes(TextStyle::Reverse)},
                            {2, plain}};
        QTest::newRow("curly underline is an underline")
            << QByteArray("\x1b[4:3mX") << QByteArray("X")
            << StyleRunList{{1, attributes(TextStyle::Underline)}};
        // A missing parameter counts as 0. In the last sequence the 1 sets bold and the empty one
        // after it resets it again.
        QTest::newRow("empty parameters reset")
            << QByteArray("\x1b[1mA\x1b[mB\x1b[1;mC") << QByteArray("ABC")
            << StyleRunList{{1, attributes(TextStyle::Bold)}, {2, plain}};
        // All 15 bytes keep the colour, the CR and both LFs among them, as no reset follows.
        QTest::newRow("attributes carried across line ends")
            << QByteArray("\x1b[33mwarn\r\nnext\nlast") << QByteArray("warn\r\nnext\nlast")
            << StyleRunList{{15, style(palette(3))}};
        QTest::newRow("cursor moves, erase and modes are swallowed")
            << QByteArray("A\x1b[2K\x1b[1;1HB\x1b[?25l\x1b[?1049h\x1b[3 qC") << QByteArray("ABC")
            << StyleRunList{{3, plain}};
        // These end in m, but the > and the space make them other commands. Read as styles, they
        // would give A underline and faint, and B bold.
        QTest::newRow("private and intermediate m are no SGR")
            << QByteArray("\x1b[>4;2mA\x1b[1 mB") << QByteArray("AB") << StyleRunList{{2, plain}};
        // The literal is split after \x1b because 7 and B are hex digits and would be read as part
        // of the escape.
        QTest::newRow("two-byte and charset sequences") << QByteArray("\x1b=A\x1b(B\x1b"
                                                                      "7B\x1b>")
                                                        << QByteArray("AB") << StyleRunList{{2, plain}};
        // One operating-system command, one device control string and one application command,
        // each ended by ESC and a backslash.
        QTest::newRow("string commands end at ST")
            << QByteArray("\x1b]0;title\x1b\\A\x1bPq#0\x1b\\B\x1b_x\x1b\\") << QByteArray("AB")
            << StyleRunList{{2, plain}};
        // The BEL breaks the string off instead of ending it, so everything from its ESC on is
        // shown, BEL included.
        QTest::newRow("BEL ends only the operating-system command")
            << QByteArray("\x1bPx\x07y") << QByteArray("\x1bPx\x07y") << StyleRunList{{5, plain}};
        // Two bytes of introducer, 60 zeros and "1m" make 64. The zeros do not change the value,
        // so X is bold.
        QTest::newRow("the longest sequence: 64 bytes")
            << (QByteArray("\x1b[") + QByteArray(60, '0') + "1mX") << QByteArray("X")
            << StyleRunList{{1, attributes(TextStyle::Bold)}};
        // One zero more makes 65, so the sequence is shown as text and X stays plain.
        QTest::newRow("overlong: 65 bytes are shown")
            << (QByteArray("\x1b[") + QByteArray(61, '0') + "1mX")
            << (QByteArray("\x1b[") + QByteArray(61, '0') + "1mX") << StyleRunList{{66, plain}};
        // Shown from its ESC on; the ST that ends it is a sequence of its own.
        QTest::newRow("overlong string command")
            << (QByteArray("\x1b]8;;") + QByteArray(70, 'u') + "\x1b\\")
            << (QByteArray("\x1b]8;;") + QByteArray(70, 'u')) << StyleRunList{{75, plain}};
        QTest::newRow("malformed: a control byte inside")
            << QByteArray("\x1b[1\x01mX") << QByteArray("\x1b[1\x01mX") << StyleRunList{{6, plain}};
        QTest::newRow("malformed: a line end inside")
            << QByteArray("\x1b[1\r\nX") << QByteArray("\x1b[1\r\nX") << StyleRunList{{6, plain}};
        // The space is an intermediate byte, after which only more intermediates or a final byte
        // may follow, not a digit.
        QTest::newRow("malformed: parameter after intermediate")
            << QByteArray("\x1b[ 1mX") << QByteArray("\x1b[ 1mX") << StyleRunList{{6, plain}};
        // The three bytes of the broken sequence are shown, while the one that interrupts it still
        // works and turns X green.
        QTest::newRow("malformed: ESC starts the next sequence")
            << QByteArray("\x1b[3\x1b[32mX") << QByteArray("\x1b[3X")
            << StyleRunList{{3, plain}, {1, green}};
        // The same for a string: its six bytes appear, then bold applies to X.
        QTest::newRow("malformed: string broken by another sequence")
            << QByteArray("\x1b]0;ti\x1b[1mX") << QByteArray("\x1b]0;tiX")
            << StyleRunList{{6, plain}, {1, attributes(TextStyle::Bold)}};
        // Neither 0xE9 nor 0x7F can follow ESC in a sequence, so all four bytes are shown.
        QTest::newRow("malformed: ESC then a high byte")
            << QByteArray("\x1b\xe9\x1b\x7f") << QByteArray("\x1b\xe9\x1b\x7f") << StyleRunList{{4, plain}};
    }

    void cases()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, shown);
        QFETCH(StyleRunList, styles);
        const std::vector<TextStyle> expected = expand(styles);
        // Checks the row itself: a wrong run length fails here and not as a puzzling style
        // mismatch further down.
        QCOMPARE(int(expected.size()), int(shown.size()));
        // Whole, and split in two at every byte.
        for (int split = 0; split <= stream.size(); ++split) {
            // The first and the last split leave one block empty, so the filter gets the whole
            // stream at once; the others cut it at each position, also inside sequences.
            const Shown got = filtered({stream.left(split), stream.mid(split)});
            // Ends the test on a mismatch, so below this got.styles has an entry for every index
            // of expected.
            QCOMPARE(got.bytes, shown);
            for (std::size_t i = 0; i < expected.size(); ++i) {
                if (got.styles[i] != expected[i])
                    QFAIL(
                        qPrintable(QStringLiteral("split at %1: style of character %2").arg(split).arg(i)));
            }
        }
    }

    void paletteReadsOnWhite()
    {
        // Each of the 16 standard colours but white stands out from the white view (relative
        // luminance well below white's), and white is not white.
        const auto luminance = [](TextStyle::Colour colour) {
            // The weights add up to 1, so white gives 255. Pure green would give about 182 and
            // fail the limit of 160 below.
            return 0.2126 * ((colour >> 16) & 0xFF) + 0.7152 * ((colour >> 8) & 0xFF) +
                   0.0722 * (colour & 0xFF);
        };
        // 7 and 15, the two whites, are left out here and only have to stay below 255.
        for (const int index : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14})
            QVERIFY2(luminance(palette(index)) < 160, qPrintable(QString::number(index)));
        QVERIFY(luminance(palette(7)) < 255 && luminance(palette(15)) < 255);
        // The ends of the colour cube, 16 and 231, and of the grey ramp, 232 and 255; the last is
        // 8 + 23 * 10 = 238.
        QCOMPARE(palette(16), TextStyle::rgb(0, 0, 0));
        QCOMPARE(palette(231), TextStyle::rgb(255, 255, 255));
        QCOMPARE(palette(232), TextStyle::rgb(8, 8, 8));
        QCOMPARE(palette(255), TextStyle::rgb(238, 238, 238));
    }

    void unfinishedSequenceWaitsThenFlushes()
    {
        AnsiFilter filter;
        Shown shown;
        const QByteArray start("ab\x1b[1;3");
        filter.write(reinterpret_cast<const std::uint8_t*>(start.constData()), int(start.size()), shown);
        // Text before the ESC is passed on at once; only the five bytes of the unfinished sequence
        // are held.
        QCOMPARE(shown.bytes, QByteArray("ab"));
        QVERIFY(filter.isHolding());
        // Nothing more is coming, so the held bytes are shown as text and have no effect on the
        // style.
        filter.flush(shown);
        QCOMPARE(shown.bytes, QByteArray("ab\x1b[1;3"));
        QVERIFY(!filter.isHolding());
    }

    void resetForgetsStyleAndSequence()
    {
        AnsiFilter filter;
        Shown shown;
        // Leaves the filter with a style in force and a sequence half read, the two things reset()
        // has to forget.
        const QByteArray stream("\x1b[31mred\x1b[4");
        filter.write(reinterpret_cast<const std::uint8_t*>(stream.constData()), int(stream.size()), shown);
        QCOMPARE(filter.style(), style(palette(1)));
        filter.reset();
        QCOMPARE(filter.style(), TextStyle());
        const QByteArray next("mX");
        filter.write(reinterpret_cast<const std::uint8_t*>(next.constData()), int(next.size()), shown);
        // The held "\x1b[4" is dropped, not shown, and the m is plain text. Had the sequence
        // survived, the m would have completed it and the result would be "redX".
        QCOMPARE(shown.bytes, QByteArray("redmX"));
    }

    void randomStreamsLoseOnlyRecognisedSequences()
    {
        // Every byte value, with the bytes of sequences made likely; split into random blocks.
        static const QByteArray likely("\x1b\x1b\x1b[[]]PX^_;:0123456789m\x07\\ (?H\r\n");
        // The fixed seed gives the same streams on every run, so a failure can be repeated.
        QRandomGenerator random(25);
        for (int round = 0; round < 300; ++round) {
            QByteArray stream(int(random.bounded(1, 600)), 0);
            // One byte in three is drawn from all 256 values, the rest from the likely ones, where
            // ESC stands three times to start many sequences.
            for (char& byte : stream)
                byte = random.bounded(3) == 0 ? char(random.bounded(256))
                                              : likely[random.bounded(int(likely.size()))];
            QList<QByteArray> blocks;
            for (int at = 0; at < stream.size();) {
                const int size = int(random.bounded(1, 40));
                // mid() stops at the end of the stream, so the last block may be shorter than
                // size.
                blocks << stream.mid(at, size);
                at += size;
            }
            // Flushed because withoutSequences keeps an unfinished sequence at the end as ordinary
            // bytes.
            const Shown got = filtered(blocks, true);
            // Compares the bytes only; styles are left to the table of cases.
            QCOMPARE(got.bytes, withoutSequences(stream));
        }
    }
};

// No application object is created, so tests added here cannot count on one or on its event loop.
QTEST_APPLESS_MAIN(AnsiFilterTest)
#include "tst_ansifilter.moc"
