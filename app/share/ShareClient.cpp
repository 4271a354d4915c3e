// SPDX-License-Identifier: MIT
#include "ShareClient.h"

#include <QSocketNotifier>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace {

constexpr std::size_t kReadBytes = 64 * 1024;

} // namespace

ShareClient::ShareClient(int descriptor, QObject* parent)
    : QObject(parent), socket(descriptor),
      readNotifier(new QSocketNotifier(descriptor, QSocketNotifier::Read, this)),
      writeNotifier(new QSocketNotifier(descriptor, QSocketNotifier::Write, this))
{
    writeNotifier->setEnabled(false);
    connect(readNotifier, &QSocketNotifier::activated, this, &ShareClient::readWaiting);
    connect(writeNotifier, &QSocketNotifier::activated, this, &ShareClient::writeQueued);
}

bool ShareClient::send(const char* bytes, qsizetype count)
{
    if (!socket)
        return false;
    const qsizetype waiting = queue.size() - queueStart;
    if (waiting == 0) {
        const qsizetype written = writeSome(bytes, count);
        if (written < 0) {
            close();
            return false;
        }
        bytes += written;
        count -= written;
        if (count == 0)
            return true;
    }
    if (waiting + count > kQueueBytes) {
        close();
        return false;
    }
    queue.append(bytes, count);
    writeNotifier->setEnabled(true);
    return true;
}

void ShareClient::close()
{
    if (!socket)
        return;
    readNotifier->setEnabled(false);
    writeNotifier->setEnabled(false);
    socket.reset();
    queue.clear();
    queueStart = 0;
    emit closed();
}

void ShareClient::setReading(bool on)
{
    readNotifier->setEnabled(on && socket && !inputEnded);
}

void ShareClient::readWaiting()
{
    char bytes[kReadBytes];
    const ssize_t got = ::recv(socket.get(), bytes, sizeof bytes, 0);
    if (got > 0) {
        emit received(QByteArray(bytes, got));
    } else if (got == 0) {
        // The client has said all it will ("printf 'status\r' | socat - UNIX-CONNECT:...") but may
        // still read the answer. One that has gone both ways is closed now on a unix socket; over
        // TCP the two look alike until the next write fails.
        pollfd hangUp{socket.get(), POLLOUT, 0};
        inputEnded = true;
        if (::poll(&hangUp, 1, 0) == 1 && (hangUp.revents & (POLLHUP | POLLERR)) != 0)
            close();
        else
            readNotifier->setEnabled(false);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        close();
    }
}

void ShareClient::writeQueued()
{
    const qsizetype written = writeSome(queue.constData() + queueStart, queue.size() - queueStart);
    if (written < 0) {
        close();
        return;
    }
    queueStart += written;
    if (queueStart == queue.size()) {
        queue.clear();
        queueStart = 0;
        writeNotifier->setEnabled(false);
    } else if (queueStart > kQueueBytes / 2) {
        // Keeps the queue from creeping along its buffer.
        queue.remove(0, queueStart);
        queueStart = 0;
    }
}

qsizetype ShareClient::writeSome(const char* bytes, qsizetype count)
{
    for (;;) {
        const ssize_t written =
            ::send(socket.get(), bytes, static_cast<std::size_t>(count), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written >= 0)
            return written;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}
