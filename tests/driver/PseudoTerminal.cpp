// SPDX-License-Identifier: MIT
// termios2 and glibc's <termios.h> cannot meet in one file; this one keeps to the kernel's.
#include "PseudoTerminal.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr int kStallMilliseconds = 1000;

} // namespace

PseudoTerminal::PseudoTerminal() : farEnd_(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
{
    if (farEnd_ && grantpt(farEnd_.get()) == 0 && unlockpt(farEnd_.get()) == 0)
        portPath_ = ptsname(farEnd_.get());
}

uint32_t PseudoTerminal::lineSpeed() const
{
    // On the far end the ioctl reads the port side's settings.
    termios2 line{};
    return ioctl(farEnd_.get(), TCGETS2, &line) == 0 ? line.c_ospeed : 0;
}

bool PseudoTerminal::send(const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t put = ::write(farEnd_.get(), bytes.constData() + sent, bytes.size() - sent);
        if (put > 0) {
            sent += put;
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd event{farEnd_.get(), POLLOUT, 0};
        if (poll(&event, 1, kStallMilliseconds) == 0)
            return false;
    }
    return true;
}

QByteArray PseudoTerminal::receive(std::chrono::milliseconds quiet)
{
    QByteArray got;
    pollfd event{farEnd_.get(), POLLIN, 0};
    while (poll(&event, 1, static_cast<int>(quiet.count())) > 0 && (event.revents & POLLIN)) {
        char chunk[65536];
        const ssize_t n = ::read(farEnd_.get(), chunk, sizeof chunk);
        if (n <= 0)
            break;
        got.append(chunk, n);
    }
    return got;
}
