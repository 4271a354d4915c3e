// SPDX-License-Identifier: MIT
#ifndef SHAREADDRESS_H
#define SHAREADDRESS_H

#include <QString>
#include <optional>

// Where the connection is shared: "unix:PATH" (a local socket file) or "tcp:PORT" (on 127.0.0.1).
class ShareAddress {
public:
    enum class Kind { Unix, Tcp };
    // Room for the path in a socket address, its terminating NUL left out.
    static constexpr int kMaxPathBytes = 107;

    // None when text is neither form, the port is not 1 to 65535 or the path is empty or longer
    // than a socket address takes (counted in the bytes NativeFileName gives).
    static std::optional<ShareAddress> parse(const QString& text);

    Kind kind() const { return addressKind; }
    // A file name as NativeFileName decodes them; empty for tcp.
    const QString& path() const { return socketPath; }
    // 0 for unix.
    quint16 port() const { return tcpPort; }
    // The address as parse() takes it.
    QString text() const;

private:
    Kind addressKind = Kind::Unix;
    QString socketPath;
    quint16 tcpPort = 0;
};

#endif
