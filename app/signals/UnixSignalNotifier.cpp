// SPDX-License-Identifier: MIT
#include "UnixSignalNotifier.h"

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Per signal, the write end of the notifier that watches it, plus one: 0 while none does (static
// storage starts at zero).
std::array<std::atomic<int>, NSIG> handlerDescriptors;

bool claim(int signalNumber, int descriptor)
{
    int none = 0;
    return signalNumber > 0 && signalNumber < NSIG &&
           handlerDescriptors[std::size_t(signalNumber)].compare_exchange_strong(none, descriptor + 1);
}

} // namespace

UnixSignalNotifier::UnixSignalNotifier(const QList<int>& signalNumbers, QObject* parent) : QObject(parent)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
    for (const int signalNumber : signalNumbers) {
        if (!claim(signalNumber, writeEnd.get())) {
            restoreHandlers();
            return;
        }
        struct sigaction action {};
        action.sa_handler = &UnixSignalNotifier::handle;
        sigemptyset(&action.sa_mask);
        // Slow system calls go on after the handler instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        struct sigaction previous {};
        if (::sigaction(signalNumber, &action, &previous) != 0) {
            restoreHandlers();
            return;
        }
        replaced.append({signalNumber, previous});
    }
    notifier = new QSocketNotifier(readEnd.get(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &UnixSignalNotifier::readRaised);
    watching = true;
}

UnixSignalNotifier::~UnixSignalNotifier()
{
    restoreHandlers();
}

void UnixSignalNotifier::handle(int signalNumber)
{
    // Only async-signal-safe calls here, and errno as the interrupted code left it.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pair (thousands of signals not yet read) drops this one.
    static_cast<void>(::send(handlerDescriptors[std::size_t(signalNumber)].load() - 1, &number, 1,
                             MSG_DONTWAIT | MSG_NOSIGNAL));
    errno = savedErrno;
}

void UnixSignalNotifier::readRaised()
{
    unsigned char numbers[64];
    const ssize_t got = ::recv(readEnd.get(), numbers, sizeof numbers, 0);
    for (ssize_t i = 0; i < got; ++i)
        emit raised(numbers[i]);
}

void UnixSignalNotifier::restoreHandlers()
{
    for (const auto& [signalNumber, previous] : std::as_const(replaced))
        ::sigaction(signalNumber, &previous, nullptr);
    replaced.clear();
    for (std::atomic<int>& descriptor : handlerDescriptors) {
        int mine = writeEnd.get() + 1;
        descriptor.compare_exchange_strong(mine, 0);
    }
}
