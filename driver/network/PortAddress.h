// SPDX-License-Identifier: MIT
// A network port's name: rfc2217://HOST:PORT (telnet with the COM-PORT-OPTION) or socket://HOST:PORT
// (raw TCP). HOST is a host name, an IPv4 address or an IPv6 address in brackets.
#ifndef PORTADDRESS_H
#define PORTADDRESS_H

#include <cstdint>
#include <optional>
#include <string>

struct PortAddress {
    enum class Protocol { Rfc2217, RawTcp };

    // Nothing when the text is not such a URL; the scheme and the host are taken in any case.
    static std::optional<PortAddress> parse(const std::string& text);

    Protocol protocol = Protocol::Rfc2217;
    std::string host; // without the brackets of an IPv6 address
    uint16_t port = 0;
    // The URL as listed: scheme and host in lower case, so one port named two ways is listed once.
    std::string url;
};

#endif
