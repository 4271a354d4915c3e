// SPDX-License-Identifier: MIT
#include "TelnetSession.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Feeds bytes in pieces of the given size, as the socket would hand them over.
std::vector<uint8_t> feed(TelnetSession& session, const uint8_t* bytes, std::size_t size, std::size_t piece)
{
    std::vector<uint8_t> data;
    for (std::size_t at = 0; at < size; at += piece)
        session.receive(bytes + at, std::min(piece, size - at), data);
    return data;
}

} // namespace

// Any bytes as the server's stream: nothing grows beyond its bound. Any bytes as data: escaped and
// read back, they are themselves.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t piece = size > 0 ? data[0] % 64 + 1 : 1;
    TelnetSession session;
    const TelnetSession::Command command =
        size > 1 ? TelnetSession::Command(data[1] % 13) : TelnetSession::kSetControl;
    session.request(command, {size > 2 ? data[2] : uint8_t(0)});
    const std::vector<uint8_t> got = feed(session, data, size, piece);
    if (got.size() > size || session.outbound().size() > TelnetSession::kMaxOutbound ||
        (session.reply() && session.reply()->size() > TelnetParser::kMaxSubnegotiation))
        std::abort();

    std::vector<uint8_t> wire;
    TelnetSession::escape(data, size, wire);
    TelnetSession reader;
    if (feed(reader, wire.data(), wire.size(), piece) != std::vector<uint8_t>(data, data + size))
        std::abort();
    return 0;
}
