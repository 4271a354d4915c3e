// SPDX-License-Identifier: MIT
#include "LogWriter.h"
#include "ReceiveCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>

namespace {

using Clock = std::chrono::system_clock;

// 2026-12-16 15:06:34.123 UTC, and some milliseconds after it.
Clock::time_point at(int millisecondsLater)
{
    // The expected logs spell this time in UTC: at(5) is stamped 34.128 and at(1001) carries into
    // the next second, 35.124.
    return Clock::time_point(std::chrono::milliseconds(1797433594123LL + millisecondsLater));
}

// The input of one write() call: its bytes and when they arrived, as an offset for at().
struct Block {
    QByteArray bytes;
    int millisecondsLater;
};

} // namespace

// Lets the list travel through a test column. It specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Block>)

class LogWriterTest : public QObject {
    Q_OBJECT

    QTemporaryDir directory;

private slots:
    // Rows give the blocks in order of arrival and the whole log expected after finish(). A stamp
    // belongs to the line's first byte, and text, line ends and escape sequences may all be cut
    // between two blocks.
    void linesAsTheTextViewShowsThem_data()
    {
        QTest::addColumn<QList<Block>>("blocks");
        QTest::addColumn<bool>("useCrLf");
        QTest::addColumn<bool>("withoutEscapes");
        QTest::addColumn<QByteArray>("log");
        // "ef" arrives at 5 ms and "g" at 10, so the line "efg" is stamped 123 + 5 = 128. Without
        // Use CR LF the last line feed starts an empty line of its own, at 133.
        const QList<Block> crLfLines = {{"ab\r\n", 0}, {"cd\r\nef", 5}, {"g\r\n", 10}};
        QTest::newRow("CR LF ends one line with Use CR LF") << crLfLines << true << false
                                                            << QByteArray("2026-12-16 15:06:34.123 ab\n"
                                                                          "2026-12-16 15:06:34.128 cd\n"
                                                                          "2026-12-16 15:06:34.128 efg\n");
        // The carriage return ends the line and the line feed an empty one, as in the text view.
        QTest::newRow("CR LF ends two lines without it") << crLfLines << false << false
                                                         << QByteArray("2026-12-16 15:06:34.123 ab\n"
                                                                       "2026-12-16 15:06:34.123 \n"
                                                                       "2026-12-16 15:06:34.128 cd\n"
                                                                       "2026-12-16 15:06:34.128 \n"
                                                                       "2026-12-16 15:06:34.128 efg\n"
                                                                       "2026-12-16 15:06:34.133 \n");
        // "lo" comes 999 ms later but joins a line already begun, so its time appears nowhere.
        QTest::newRow("a line over two blocks has the first one's stamp")
            << QList<Block>{{"hel", 0}, {"lo\n", 999}, {"x\n", 1001}} << false << false
            << QByteArray("2026-12-16 15:06:34.123 hello\n"
                          "2026-12-16 15:06:35.124 x\n");
        // A byte that shows nothing still starts its line.
        QTest::newRow("a line starts at its first byte, shown or not")
            << QList<Block>{{"a\n", 0}, {"\r", 7}, {"b\n", 9}} << true << false
            << QByteArray("2026-12-16 15:06:34.123 a\n"
                          "2026-12-16 15:06:34.130 b\n");
        // The length 13 is given because the leading zero byte would otherwise end the string.
        // Control bytes show as a caret and the byte plus 0x40: 0x1b gives 0x5b, "[". 0x7f passes
        // unchanged, and high bytes come out as UTF-8, with the replacement character for 0x81,
        // 0xa0 and 0xad.
        QTest::newRow("caret forms and high bytes")
            << QList<Block>{{QByteArray("\x00\x01\t\x1b\x1f\x7f\x80\x81\xa0\xad\xe9\xff\n", 13), 0}} << false
            << false
            << QByteArray("2026-12-16 15:06:34.123 ^@^A^I^[^_\x7f"
                          "\xe2\x82\xac\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xc3\xa9\xc3\xbf\n");
        // finish() adds the missing line end to "half".
        QTest::newRow("a partial line is ended at the finish")
            << QList<Block>{{"done\nhalf", 0}} << false << false
            << QByteArray("2026-12-16 15:06:34.123 done\n"
                          "2026-12-16 15:06:34.123 half\n");
        // With no line begun, finish() must not add a line end either.
        QTest::newRow("nothing received, nothing logged")
            << QList<Block>{{"", 0}} << false << false << QByteArray();
        // The log reads as the text view does with "ANSI Colours" on.
        QTest::newRow("colours left out, one sequence over two blocks")
            << QList<Block>{{"\x1b[0;32mI (123) app: started\x1b[", 0}, {"0m\n\x1b]0;title\x07$ ", 4}}
            << false << true
            << QByteArray("2026-12-16 15:06:34.123 I (123) app: started\n"
                          "2026-12-16 15:06:34.127 $ \n");
        // The sequence is cut before its final letter, so the filter still holds it when finish()
        // comes. In the result the first "[" belongs to the caret form of the escape byte, the
        // second to the sequence.
        QTest::newRow("an unfinished sequence is written at the finish")
            << QList<Block>{{"ok\x1b[1;3", 0}} << false << true
            << QByteArray("2026-12-16 15:06:34.123 ok^[[1;3\n");
    }

    void linesAsTheTextViewShowsThem()
    {
        QFETCH(QList<Block>, blocks);
        QFETCH(bool, useCrLf);
        QFETCH(bool, withoutEscapes);
        QFETCH(QByteArray, log);
        QFile file(directory.filePath(QStringLiteral("session.quarnlog")));
        // Unbuffered, so a write reaches the system at once and its failure is known when write()
        // returns.
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered));
        LogWriter writer(file);
        // Set before the first block, so the filter sees the stream from its start.
        QVERIFY(writer.takeOutEscapes(withoutEscapes));
        for (const Block& block : blocks) {
            QVERIFY(writer.write(reinterpret_cast<const std::uint8_t*>(block.bytes.constData()),
                                 std::int32_t(block.bytes.size()), useCrLf, at(block.millisecondsLater)));
        }
        QVERIFY(writer.finish());
        // The file position has to match the log's length after finish(), so nothing is left
        // unwritten or written twice.
        QCOMPARE(file.pos(), log.size());
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), log);
    }

    // Turning the filter off shows a sequence it was holding rather than losing it.
    void escapesTurnedOffMidSequenceAreWritten()
    {
        QFile file(directory.filePath(QStringLiteral("toggled.quarnlog")));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered));
        LogWriter writer(file);
        QVERIFY(writer.takeOutEscapes(true));
        // Together the halves make one colour sequence, ESC [ 3 1 m, cut in the middle of its
        // number.
        const QByteArray first("a\x1b[3"), second("1mb\n");
        QVERIFY(writer.write(reinterpret_cast<const std::uint8_t*>(first.constData()),
                             std::int32_t(first.size()), false, at(0)));
        // The held "ESC [ 3" has to be written here, ahead of "1mb"; otherwise it would be lost or
        // land out of order. That write can fail, hence the result to check.
        QVERIFY(writer.takeOutEscapes(false));
        QVERIFY(writer.write(reinterpret_cast<const std::uint8_t*>(second.constData()),
                             std::int32_t(second.size()), false, at(1)));
        QVERIFY(writer.finish());
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The stamp is still that of at(0): the switch and the second block continue the same
        // line.
        QCOMPARE(file.readAll(), QByteArray("2026-12-16 15:06:34.123 a^[[31mb\n"));
    }

    // /dev/full answers every write with "no space".
    void fullDiskIsReported()
    {
        // Without Unbuffered the two bytes could wait in QFile's buffer and write() would report
        // success.
        QFile file(QStringLiteral("/dev/full"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const std::uint8_t bytes[] = {'a', '\n'};
        LogWriter writer(file);
        QVERIFY(!writer.write(bytes, 2, false, at(0)));
        // The capture shares the open file with the writer and must report the same failure
        // itself.
        ReceiveCapture capture(file);
        QVERIFY(!capture.write(bytes, 2));
        // The reason is read from the QFile, as both write() calls return only a bool. Its wording
        // comes from the system.
        QVERIFY2(file.errorString().contains(QStringLiteral("space")), qPrintable(file.errorString()));
    }
};

QTEST_GUILESS_MAIN(LogWriterTest)
#include "tst_logwriter.moc"
