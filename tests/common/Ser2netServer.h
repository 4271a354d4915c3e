// SPDX-License-Identifier: MIT
// A serial port on another machine, made on this one: socat makes a pseudo-terminal pair, ser2net
// serves one end through its RFC 2217 telnet accepter on 127.0.0.1 at a free TCP port, and the test
// plays the board on the other end. It can be stopped and started again on the same port, as a
// server that goes away and comes back.
#ifndef SER2NETSERVER_H
#define SER2NETSERVER_H

#include "FileDescriptor.h"
#include "SocatPtyPair.h"
#include "SpawnedProcess.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <optional>

class Ser2netServer {
public:
    // How ser2net left the served end: its speed and its termios control and input flags.
    struct Line {
        uint32_t speed = 0;
        uint32_t controlFlags = 0;
        uint32_t inputFlags = 0;
    };

    // Rfc2217 is ser2net's telnet(rfc2217) accepter; Telnet its plain telnet one, which refuses the
    // COM-PORT-OPTION.
    enum class Accepter { Rfc2217, Telnet };

    // Makes the pair and starts ser2net; isValid() tells whether all of it came up.
    explicit Ser2netServer(Accepter accepter = Accepter::Rfc2217);

    bool isValid() const { return valid_; }
    uint16_t port() const { return port_; }
    // rfc2217://127.0.0.1:<port>
    QByteArray url() const;
    // Starts ser2net (again) and waits until it listens; false if it does not within seconds.
    bool start();
    // Stops ser2net by its process id; the connection it served is closed.
    void stop();
    bool isRunning() { return server_.isRunning(); }

    // The board's end: everything, unless it stops taking bytes for a second.
    bool send(const QByteArray& bytes);
    // What reaches the board's end until nothing more comes for the given time.
    QByteArray receive(std::chrono::milliseconds quiet);
    Line servedLine() const;

private:
    QTemporaryDir directory_;
    std::optional<SocatPtyPair> pair_;
    SpawnedProcess server_;
    // Held open so the served end keeps its settings and socat never sees it closed between
    // connections; also where its termios is read.
    FileDescriptor served_;
    FileDescriptor board_;
    uint16_t port_ = 0;
    bool valid_ = false;
};

#endif
