// SPDX-License-Identifier: MIT
#ifndef TRANSMITQUEUE_H
#define TRANSMITQUEUE_H

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <deque>

// Bytes waiting for room in the transmit buffer, oldest first. Kept as the pieces they came in,
// so taking bytes off the front never moves the bytes behind them.
class TransmitQueue {
public:
    void append(const QByteArray& bytes);
    qsizetype size() const { return total; }
    bool isEmpty() const { return total == 0; }
    // The oldest bytes, as far as they lie in one piece; empty when the queue is.
    QByteArrayView front() const;
    // Takes count bytes, at most those of front(), off the front.
    void drop(qsizetype count);
    void clear();
    // Bytes that have left the queue, taken or cleared, since it was made: a byte appended is
    // still waiting while this is not past its place in the stream.
    std::uint64_t leftCount() const { return left; }

private:
    std::deque<QByteArray> pieces;
    // Bytes of the first piece already taken.
    qsizetype taken = 0;
    qsizetype total = 0;
    std::uint64_t left = 0;
};

#endif
