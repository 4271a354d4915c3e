// SPDX-License-Identifier: MIT
#include "TransmitQueue.h"

#include <QtTest>

// Checks a byte queue filled in pieces and emptied from the front: the order of the bytes,
// clearing after a partial drop, and the running count of bytes gone.
class tst_transmit_queue : public QObject {
    Q_OBJECT

private slots:
    // Bytes leave in the order they came, whatever the pieces and however much is taken at a time.
    void takesInOrderAcrossPieces()
    {
        TransmitQueue queue;
        QVERIFY(queue.isEmpty());
        QCOMPARE(queue.front(), QByteArrayView());
        queue.append("abc");
        queue.append(QByteArray());
        queue.append("d");
        queue.append("efgh");
        QCOMPARE(queue.size(), 8);
        QByteArray out;
        // If front shows one piece at a time, the steps yield ab, c, d, nothing, efg and h.
        for (const qsizetype step : {2, 5, 1, 0, 3, 9}) {
            const QByteArrayView front = queue.front();
            const qsizetype take = std::min(step, front.size());
            out += front.first(take).toByteArray();
            // The uncapped step goes in on purpose: a drop reaching past the front view would lose
            // bytes that out never received.
            queue.drop(step);
        }
        QCOMPARE(out, QByteArray("abcdefgh"));
        QVERIFY(queue.isEmpty());
        QCOMPARE(queue.size(), 0);
    }

    void clearEmptiesAMidwayQueue()
    {
        TransmitQueue queue;
        queue.append("abc");
        queue.drop(1);
        queue.clear();
        QVERIFY(queue.isEmpty());
        // A read offset surviving the clear would make front show only y.
        queue.append("xy");
        QCOMPARE(queue.front(), QByteArrayView("xy"));
    }

    void countsWhatLeft()
    {
        TransmitQueue queue;
        queue.append("abc");
        queue.drop(2);
        QCOMPARE(queue.leftCount(), 2u);
        queue.drop(5);
        // Only one byte was left, so the count grows by one, not five.
        QCOMPARE(queue.leftCount(), 3u);
        queue.append("defg");
        queue.drop(1);
        queue.clear();
        // Cleared bytes count as gone too: 3 + 1 dropped + 3 cleared.
        QCOMPARE(queue.leftCount(), 7u);
    }
};

QTEST_GUILESS_MAIN(tst_transmit_queue)
#include "tst_transmit_queue.moc"
