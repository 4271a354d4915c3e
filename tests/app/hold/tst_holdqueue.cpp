// SPDX-License-Identifier: MIT
#include "HoldQueue.h"

#include <QtTest>

namespace {

using Clock = std::chrono::system_clock;
// What an entry costs against the bound besides its content. The rows are written in terms of it,
// so they hold if the constant changes.
constexpr qint64 kOverhead = HoldQueue::kEntryOverhead;

// A push: bytes counted from a running position in one stream, or a pasted text of that length.
struct Push {
    // Bytes for a block, characters for a pasted text. The two differ in cost against the bound,
    // not in the counts shown.
    int size = 0;
    bool pasted = false;
};

// What the queue holds, entries joined: bytes as they are, a pasted text as its letters.
QByteArray joined(const HoldQueue::Taken& taken)
{
    // An entry carries either bytes or a pasted text, so a non-empty text decides. toLatin1()
    // loses nothing here, as the test pastes only the letters A to Z.
    QByteArray all;
    for (const HoldQueue::Entry& entry : taken.entries)
        all += entry.pastedText.isEmpty() ? entry.bytes : entry.pastedText.toLatin1();
    return all;
}

} // namespace

Q_DECLARE_METATYPE(QList<Push>)

class TestHoldQueue : public QObject {
    Q_OBJECT

private slots:
    void keepsEntriesInOrder()
    {
        HoldQueue queue;
        QVERIFY(queue.isEmpty());
        const Clock::time_point first = Clock::now();
        const std::uint8_t bytes[] = {'a', 'b', '\r'};
        queue.pushBytes(bytes, 3, first);
        queue.pushPastedText(QStringLiteral("xy\n"), first + std::chrono::seconds(1));
        queue.pushBytes(bytes, 1, first + std::chrono::seconds(2));
        // Nothing is held for an empty block or an empty paste.
        queue.pushBytes(bytes, 0, first);
        queue.pushPastedText(QString(), first);
        // 3 bytes, 3 pasted characters and 1 byte. The empty pushes add neither to the count nor,
        // below, to the entries.
        QCOMPARE(queue.waiting(), 7);
        QCOMPARE(queue.statusText(), QStringLiteral("Held: 7 bytes waiting"));

        const HoldQueue::Taken taken = queue.take();
        QCOMPARE(taken.dropped, 0);
        // Neighbouring pushes are not merged: each keeps its own time and kind.
        QCOMPARE(int(taken.entries.size()), 3);
        QCOMPARE(taken.entries[0].bytes, QByteArray("ab\r"));
        QVERIFY(taken.entries[0].time == first);
        QCOMPARE(taken.entries[1].pastedText, QStringLiteral("xy\n"));
        QVERIFY(taken.entries[1].bytes.isEmpty());
        QVERIFY(taken.entries[1].time == first + std::chrono::seconds(1));
        QCOMPARE(taken.entries[2].bytes, QByteArray("a"));
        QVERIFY(queue.isEmpty());
        QCOMPARE(queue.waiting(), 0);
    }

    // A block costs kOverhead plus its bytes, a pasted text kOverhead plus 2 per character. The
    // oldest entries give way until the rest fits; a block may lose just its front, a pasted text
    // goes whole.
    void boundDropsTheOldest_data()
    {
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<QList<Push>>("pushes");
        QTest::addColumn<qint64>("dropped");

        const QList<Push> fourBlocks{{100}, {100}, {100}, {100}};
        // The cost equals the bound exactly, which still fits.
        QTest::newRow("within the bound") << 4 * (kOverhead + 100) << fourBlocks << qint64(0);
        QTest::newRow("the oldest block whole") << 3 * (kOverhead + 100) << fourBlocks << qint64(100);
        QTest::newRow("part of the oldest block") << 4 * (kOverhead + 100) - 40 << fourBlocks << qint64(40);
        // Two whole blocks go, 200 bytes, and the remaining two are still 1 over, so one more byte
        // is cut: 201.
        QTest::newRow("two blocks and a part") << 2 * (kOverhead + 100) - 1 << fourBlocks << qint64(201);
        // Even the newest block is cut when it alone is too large: only its last 50 bytes stay.
        QTest::newRow("one block beyond the bound") << kOverhead + 50 << QList<Push>{{200}} << qint64(150);
        // The total is over by 1, yet all 6 characters go.
        QTest::newRow("a pasted text goes whole")
            << 2 * kOverhead + 2 * 6 + 100 - 1 << QList<Push>{{6, true}, {100}} << qint64(6);
        // The bound has room for 10 entries of one byte, so 25 - 10 = 15 go. Parentheses make 25
        // copies; braces would list elements.
        QTest::newRow("small reads cost their entries")
            << 10 * (kOverhead + 1) << QList<Push>(25, Push{1}) << qint64(15);
    }

    void boundDropsTheOldest()
    {
        QFETCH(qint64, bound);
        QFETCH(QList<Push>, pushes);
        QFETCH(qint64, dropped);
        HoldQueue queue(bound);
        QByteArray stream;
        for (const Push& push : pushes) {
            QByteArray piece;
            // The letters run on across pushes, so a piece cut in the wrong place or out of order
            // shows. The position comes from stream.size(), which is why the piece is appended
            // only after this loop.
            for (int i = 0; i < push.size; ++i)
                piece += char('A' + (stream.size() + i) % 26);
            stream += piece;
            if (push.pasted) {
                queue.pushPastedText(QString::fromLatin1(piece), Clock::now());
            } else {
                queue.pushBytes(reinterpret_cast<const std::uint8_t*>(piece.constData()), int(piece.size()),
                                Clock::now());
            }
        }
        QCOMPARE(queue.droppedCount(), dropped);
        QCOMPARE(queue.waiting(), stream.size() - dropped);
        // The status names dropped bytes only if there are some; keepsEntriesInOrder() checks the
        // text without them.
        if (dropped > 0) {
            QCOMPARE(queue.statusText(), QStringLiteral("Held: %1 bytes waiting, %2 dropped")
                                             .arg(stream.size() - dropped)
                                             .arg(dropped));
        }
        const HoldQueue::Taken taken = queue.take();
        QCOMPARE(taken.dropped, dropped);
        // What is left is the newest part of the stream, whole.
        QCOMPARE(joined(taken), stream.mid(dropped));
        // take() hands the count over along with the entries, so the same loss is not reported
        // twice.
        QCOMPARE(queue.droppedCount(), 0);
    }

    void dropNoticeSaysHowMany()
    {
        QCOMPARE(HoldQueue::dropNotice(1234), QStringLiteral("[1234 held bytes dropped]"));
    }
};

QTEST_GUILESS_MAIN(TestHoldQueue)
#include "tst_holdqueue.moc"
