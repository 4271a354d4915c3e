// SPDX-License-Identifier: MIT
#include "PortAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace {

// Splits the text of a network port name into protocol, host and port, and rebuilds it as one
// normalised URL. parse() cuts the text, lower-cases scheme and host and hands the pieces to the
// checks above it; the first that fails ends it with nullopt. The checks look at the text alone,
// so a host that passes may still not exist.
constexpr std::size_t kMaxHostName = 253;
constexpr std::size_t kMaxLabel = 63;
constexpr unsigned long kMaxPort = 65535;

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool isLabelCharacter(char c)
{
    // The cast matters: isalnum is undefined for a negative char.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
}

// Letters, digits and inner hyphens in dot-separated labels; dotted digits must be an IPv4 address.
bool isHostName(const std::string& host)
{
    if (host.empty() || host.size() > kMaxHostName)
        return false;
    std::size_t start = 0;
    bool allDigitsAndDots = true;
    for (;;) {
        // After the last dot find() gives npos, which min() turns into the host's size, and that
        // ends the loop. A trailing dot leaves an empty last label, so "host." is refused.
        const std::size_t end = std::min(host.find('.', start), host.size());
        const std::string label = host.substr(start, end - start);
        if (label.empty() || label.size() > kMaxLabel || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(), isLabelCharacter))
            return false;
        allDigitsAndDots = allDigitsAndDots && std::all_of(label.begin(), label.end(), [](unsigned char c) {
                               return std::isdigit(c) != 0;
                           });
        if (end == host.size())
            break;
        start = end + 1;
    }
    in_addr ipv4{};
    // "1.2.3" is all digits and dots but no IPv4 address, so it is refused; "1.2.3.x" passes as a
    // name.
    return !allDigitsAndDots || inet_pton(AF_INET, host.c_str(), &ipv4) == 1;
}

bool isIpv6(const std::string& host)
{
    in6_addr address{};
    return inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

std::optional<uint16_t> portNumber(const std::string& digits)
{
    // At most five digits, so stoul can neither throw nor overflow; 65536 gets past here and fails
    // the range check below.
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    const unsigned long port = std::stoul(digits);
    if (port == 0 || port > kMaxPort)
        return std::nullopt;
    return static_cast<uint16_t>(port);
}

} // namespace

std::optional<PortAddress> PortAddress::parse(const std::string& text)
{
    static const std::string kSeparator = "://";
    const std::size_t schemeEnd = text.find(kSeparator);
    if (schemeEnd == std::string::npos)
        return std::nullopt;
    PortAddress address;
    const std::string scheme = lowerCase(text.substr(0, schemeEnd));
    if (scheme == "rfc2217")
        address.protocol = Protocol::Rfc2217;
    else if (scheme == "socket")
        address.protocol = Protocol::RawTcp;
    else
        return std::nullopt;

    const std::string authority = text.substr(schemeEnd + kSeparator.size());
    // The last colon, as an IPv6 host has its own: "[::1]:23" splits into "[::1]" and "23".
    // Without brackets, "::1:23" leaves "::1", which isHostName() refuses for its colons.
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string hostPart = authority.substr(0, colon);
    const std::optional<uint16_t> port = portNumber(authority.substr(colon + 1));
    if (!port)
        return std::nullopt;
    std::string shownHost;
    if (hostPart.size() >= 2 && hostPart.front() == '[' && hostPart.back() == ']') {
        address.host = lowerCase(hostPart.substr(1, hostPart.size() - 2));
        if (!isIpv6(address.host))
            return std::nullopt;
        shownHost = '[' + address.host + ']';
    } else {
        address.host = lowerCase(hostPart);
        if (!isHostName(address.host))
            return std::nullopt;
        shownHost = address.host;
    }
    address.port = *port;
    // Built from the number, not the typed digits, so port "0080" is listed as 80.
    address.url = scheme + kSeparator + shownHost + ':' + std::to_string(*port);
    return address;
}
