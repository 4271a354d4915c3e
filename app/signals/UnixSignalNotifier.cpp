// SPDX-License-Identifier: MIT
#include "UnixSignalNotifier.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end for the handler; -1 while no notifier watches.
std::atomic<int> handlerDescriptor{-1};

} // namespace

UnixSignalNotifier::UnixSignalNotifier(const QList<int>& signalNumbers, QObject* parent) : QObject(parent)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
    int none = -1;
    if (!handlerDescriptor.compare_exchange_strong(none, writeEnd.get()))
        return;
    for (const int signalNumber : signalNumbers) {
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
    static_cast<void>(::send(handlerDescriptor.load(), &number, 1, MSG_DONTWAIT | MSG_NOSIGNAL));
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
    int mine = writeEnd.get();
    handlerDescriptor.compare_exchange_strong(mine, -1);
}
