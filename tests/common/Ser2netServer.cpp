// SPDX-License-Identifier: MIT
// termios2 and glibc's <termios.h> cannot meet in one file; this one keeps to the kernel's.
#include "Ser2netServer.h"

#include "DescriptorIo.h"
#include "LoopbackPorts.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>

#include <thread>

namespace {

// Puts ser2net on one end of a socat pair and plays the board on the other. The constructor makes
// the pair, opens both ends, picks a port, writes the configuration and starts the server, in that
// order; a failing step returns early and leaves valid_ false. Port and configuration are kept, so
// start() after stop() serves the same address again.
constexpr std::chrono::seconds kStartWait{10};
constexpr std::chrono::milliseconds kStartPoll{10};

template <typename Ready> bool waitFor(Ready&& ready)
{
    const auto deadline = std::chrono::steady_clock::now() + kStartWait;
    // The condition is tested before the clock, so one that already holds succeeds without a
    // sleep.
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kStartPoll);
    }
    return true;
}

std::string ser2netProgram()
{
    // Debian installs it for root's PATH only.
    return access("/usr/sbin/ser2net", X_OK) == 0 ? "/usr/sbin/ser2net" : "ser2net";
}

} // namespace

Ser2netServer::Ser2netServer(Accepter accepter)
{
    if (!directory_.isValid())
        return;
    const std::string served = directory_.filePath("served").toStdString();
    const std::string board = directory_.filePath("board").toStdString();
    pair_.emplace(served, board);
    if (!pair_->isValid())
        return;
    served_ = FileDescriptor(::open(served.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    // Non-blocking, as sendAll() needs: it takes EAGAIN for a full line and polls with a time
    // limit, where a blocking write could hang the test.
    board_ = FileDescriptor(::open(board.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    // Chosen once, since the configuration file names it and url() must stay the same across
    // restarts.
    port_ = freeLoopbackPort();
    if (!served_ || !board_ || port_ == 0)
        return;
    QFile config(directory_.filePath("ser2net.yaml"));
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write("%YAML 1.1\n---\n"
                 "connection: &board\n"
                 "  accepter: " +
                 QByteArray(accepter == Accepter::Rfc2217 ? "telnet(rfc2217)" : "telnet") +
                 ",tcp,127.0.0.1," + QByteArray::number(port_) +
                 "\n"
                 "  connector: serialdev," +
                 QByteArray::fromStdString(served) +
                 ",9600n81,local\n"
                 "  options:\n"
                 "    kickolduser: true\n"
                 // Its default buffers hold a flood to a few MB/s.
                 "    dev-to-net-bufsize: 65536\n"
                 "    net-to-dev-bufsize: 65536\n");
    // Closing flushes QFile's buffer, so that ser2net finds the whole configuration when it
    // starts.
    config.close();
    valid_ = start();
}

QByteArray Ser2netServer::url() const
{
    return "rfc2217://127.0.0.1:" + QByteArray::number(port_);
}

// The wait ends when the port listens or when ser2net has exited, so an early exit does not use up
// the ten seconds. The last isRunning() tells the two apart, and also fails the start if the port
// listens but this ser2net is gone.
bool Ser2netServer::start()
{
    // -n: stays in the foreground, so the process id is ser2net's; -u: no lock files.
    return server_.start({ser2netProgram(), "-n", "-u", "-c",
                          directory_.filePath("ser2net.yaml").toStdString(), "-P",
                          directory_.filePath("ser2net.pid").toStdString()}) &&
           waitFor([&] { return isListening(port_) || !server_.isRunning(); }) && server_.isRunning();
}

void Ser2netServer::stop()
{
    server_.stop();
}

bool Ser2netServer::send(const QByteArray& bytes)
{
    return sendAll(board_.get(), bytes);
}

QByteArray Ser2netServer::receive(std::chrono::milliseconds quiet)
{
    return receiveUntilQuiet(board_.get(), quiet);
}

Ser2netServer::Line Ser2netServer::servedLine() const
{
    // The settings belong to the terminal, not to one descriptor, so what ser2net changed shows
    // through served_ too. termios2 holds the speed as a plain number, 9600 for 9600 baud; a
    // failed call gives a Line of zeros.
    termios2 line{};
    if (ioctl(served_.get(), TCGETS2, &line) != 0)
        return {};
    return {line.c_ospeed, line.c_cflag, line.c_iflag};
}
