// SPDX-License-Identifier: MIT
// Bytes to and from the far end a test holds (a pseudo-terminal's), on a non-blocking descriptor.
#ifndef DESCRIPTORIO_H
#define DESCRIPTORIO_H

#include <QByteArray>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

// Everything, unless the descriptor stops taking bytes for a second.
inline bool sendAll(int fd, const QByteArray& bytes)
{
    constexpr int kStallMilliseconds = 1000;
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + sent, bytes.size() - sent);
        if (put > 0) {
            sent += put;
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd event{fd, POLLOUT, 0};
        if (poll(&event, 1, kStallMilliseconds) == 0)
            return false;
    }
    return true;
}

// What arrives until nothing more comes for the given time.
inline QByteArray receiveUntilQuiet(int fd, std::chrono::milliseconds quiet)
{
    QByteArray got;
    pollfd event{fd, POLLIN, 0};
    while (poll(&event, 1, static_cast<int>(quiet.count())) > 0 && (event.revents & POLLIN)) {
        char chunk[65536];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        got.append(chunk, n);
    }
    return got;
}

#endif
