// SPDX-License-Identifier: MIT
#include "ShareAddress.h"

#include "NativeFileName.h"

#include <algorithm>

namespace {

// Turns a share address into text and back; the prefix tells a Unix socket path from a TCP port.
const QString kUnixPrefix = QStringLiteral("unix:");
const QString kTcpPrefix = QStringLiteral("tcp:");

} // namespace

std::optional<ShareAddress> ShareAddress::parse(const QString& text)
{
    ShareAddress address;
    if (text.startsWith(kUnixPrefix)) {
        address.socketPath = text.mid(kUnixPrefix.size());
        const QByteArray bytes = NativeFileName::encode(address.socketPath);
        // The limit counts encoded bytes, not characters, and a zero byte would cut the path short
        // in system calls.
        if (bytes.isEmpty() || bytes.size() > kMaxPathBytes || bytes.contains('\0'))
            return std::nullopt;
        return address;
    }
    if (!text.startsWith(kTcpPrefix))
        return std::nullopt;
    const QStringView digits = QStringView(text).mid(kTcpPrefix.size());
    // toUInt alone would take blanks and a sign.
    const bool onlyDigits =
        !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
    bool converted = false;
    const uint port = digits.toUInt(&converted);
    // The range needs its own test: 70000 fits a uint but is no port.
    if (!onlyDigits || !converted || port == 0 || port > 65535)
        return std::nullopt;
    address.addressKind = Kind::Tcp;
    address.tcpPort = static_cast<quint16>(port);
    return address;
}

QString ShareAddress::text() const
{
    // A port is written from its number, so "tcp:0080" comes back as "tcp:80".
    return addressKind == Kind::Unix ? kUnixPrefix + socketPath : kTcpPrefix + QString::number(tcpPort);
}
