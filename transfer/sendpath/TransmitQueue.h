// SPDX-License-Identifier: MIT
#ifndef TRANSMITQUEUE_H
#define TRANSMITQUEUE_H

#include <QByteArray>
#include <QByteArrayView>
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

private:
    std::deque<QByteArray> pieces;
    // Bytes of the first piece already taken.
    qsizetype taken = 0;
    qsizetype total = 0;
};

#endif
