// SPDX-License-Identifier: MIT
// TCP ports on 127.0.0.1 for the servers a test starts.
#ifndef LOOPBACKPORTS_H
#define LOOPBACKPORTS_H

#include "FileDescriptor.h"

#include <QByteArray>
#include <QFile>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

inline sockaddr_in loopbackAddress(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A port nothing listens on now, or 0.
inline uint16_t freeLoopbackPort()
{
    const FileDescriptor probe(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = loopbackAddress(0);
    socklen_t size = sizeof address;
    if (!probe || bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// Whether something listens on the port, read from the kernel's table so that no connection is
// made (ser2net would open its serial port for one).
inline bool isListening(uint16_t port)
{
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A")
            return true;
    }
    return false;
}

#endif
