// SPDX-License-Identifier: MIT
#ifndef SHARECLIENT_H
#define SHARECLIENT_H

#include "FileDescriptor.h"

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// One connection of a share, on a non-blocking socket. What the device sends is written at once
// as far as the socket takes it; the rest waits in a queue of at most kQueueBytes, and a client
// whose queue would grow beyond that has stopped reading and is dropped.
class ShareClient : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kQueueBytes = qsizetype{1} << 20;

    // Takes descriptor, a connected non-blocking socket.
    ShareClient(int descriptor, QObject* parent);

    // False when the bytes would overflow the queue or the socket failed; the client is closed then.
    bool send(const char* bytes, qsizetype count);
    // Closes the connection; closed() follows.
    void close();
    bool isOpen() const { return bool(socket); }
    // Off leaves what the client sends in its socket, so a client that sends faster than the
    // device takes waits for it instead of piling up in the window.
    void setReading(bool on);

signals:
    // Bytes the client sent.
    void received(const QByteArray& bytes);
    // The connection ended, from either side; emitted once.
    void closed();

private:
    void readWaiting();
    void writeQueued();
    // Writes what the socket takes; -1 when the socket failed.
    qsizetype writeSome(const char* bytes, qsizetype count);

    FileDescriptor socket;
    QSocketNotifier* readNotifier;
    QSocketNotifier* writeNotifier;
    // What the socket has not taken yet, from queueStart on.
    QByteArray queue;
    qsizetype queueStart = 0;
    // The client has said all it will; it may still read.
    bool inputEnded = false;
};

#endif
