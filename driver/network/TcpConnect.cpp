// SPDX-License-Identifier: MIT
#include "TcpConnect.h"

#include "OpenMessage.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A server that vanishes without a word (its link or machine gone) is noticed within 30 s: an idle
// connection is probed after 10 s, every 5 s, three times; data not acknowledged for 20 s ends it.
constexpr int kKeepAliveIdleSeconds = 10;
constexpr int kKeepAliveIntervalSeconds = 5;
constexpr int kKeepAliveProbes = 3;
constexpr unsigned kUnacknowledgedMilliseconds = 20000;

struct FreeAddresses {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using Addresses = std::unique_ptr<addrinfo, FreeAddresses>;

// A name lookup can hang on a dead name server for far longer than the deadline, so it runs in the
// C library's own resolver thread. One still running at the deadline is cancelled; if the C library
// cannot cancel it any more, its request block is left to it, as it will write into it later.
Addresses resolve(const std::string& host, uint16_t port, Clock::time_point deadline)
{
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0)
        return Addresses(found);

    struct Request {
        std::string host;
        std::string service;
        addrinfo hints{};
        gaicb block{};
    };
    auto request = std::make_unique<Request>();
    request->host = host;
    request->service = service;
    request->hints = hints;
    request->hints.ai_flags = AI_NUMERICSERV;
    request->block.ar_name = request->host.c_str();
    request->block.ar_service = request->service.c_str();
    request->block.ar_request = &request->hints;
    gaicb* list[] = {&request->block};
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0)
        return nullptr;
    while (gai_error(&request->block) == EAI_INPROGRESS) {
        const int wait = remainingMilliseconds(deadline);
        if (wait == 0)
            break;
        const timespec timeout{wait / 1000, long(wait % 1000) * 1000000};
        gai_suspend(list, 1, &timeout);
    }
    if (gai_error(&request->block) == EAI_INPROGRESS && gai_cancel(&request->block) == EAI_NOTCANCELED) {
        request.release(); // still the resolver's to write
        return nullptr;
    }
    return gai_error(&request->block) == 0 ? Addresses(request->block.ar_result) : nullptr;
}

FileDescriptor connectOne(const addrinfo& address, Clock::time_point deadline)
{
    FileDescriptor socket(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                   address.ai_protocol));
    if (!socket) {
        keepSystemReason(errno);
        return {};
    }
    if (::connect(socket.get(), address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            keepSystemReason(errno);
            return {};
        }
        pollfd event{socket.get(), POLLOUT, 0};
        int ready = 0;
        do {
            ready = poll(&event, 1, remainingMilliseconds(deadline));
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) {
            keepOpenMessage("no answer");
            return {};
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            keepSystemReason(error != 0 ? error : errno);
            return {};
        }
    }
    // Typed keys go out at once rather than wait for company.
    const int on = 1;
    setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(socket.get(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(socket.get(), IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleSeconds,
               sizeof kKeepAliveIdleSeconds);
    setsockopt(socket.get(), IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalSeconds,
               sizeof kKeepAliveIntervalSeconds);
    setsockopt(socket.get(), IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof kKeepAliveProbes);
    setsockopt(socket.get(), IPPROTO_TCP, TCP_USER_TIMEOUT, &kUnacknowledgedMilliseconds,
               sizeof kUnacknowledgedMilliseconds);
    return socket;
}

} // namespace

int remainingMilliseconds(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

FileDescriptor connectTcp(const std::string& host, uint16_t port, Clock::time_point deadline)
{
    const Addresses addresses = resolve(host, port, deadline);
    if (!addresses) {
        keepOpenMessage("host not found");
        return {};
    }
    // Unless an address says otherwise before the time is up.
    keepOpenMessage("no answer");
    for (const addrinfo* address = addresses.get(); address && Clock::now() < deadline;
         address = address->ai_next) {
        FileDescriptor socket = connectOne(*address, deadline);
        if (socket) {
            keepOpenMessage({});
            return socket;
        }
    }
    return {};
}
