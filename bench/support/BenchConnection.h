// SPDX-License-Identifier: MIT
// Brings up the program's window as QuarnTerm does and connects it the way a user would, through
// the application menu, to the simulated board, to a pseudo-terminal or to a pseudo-terminal that
// ser2net serves over RFC 2217; or leaves it waiting for a board that went away, with "Reconnect
// When Back" on.
#ifndef BENCHCONNECTION_H
#define BENCHCONNECTION_H

#include "PseudoTerminal.h"
#include "Ser2netServer.h"

#include <QByteArray>
#include <memory>

class TForm1;

class BenchConnection {
public:
    enum class Target { None, Board, PseudoTerminal, NetworkPort, WaitingForBoard };

    // Parses "disconnected", "board", "pty", "network" or "waiting"; false for anything else.
    static bool parseTarget(const QByteArray& name, Target& target);

    // Before the window exists: names the device for the driver library.
    explicit BenchConnection(Target target);

    // Connects the window (and for WaitingForBoard unplugs the board until the window waits for it);
    // false when that did not happen.
    bool connect(TForm1& form);
    // Runs the event loop until the window's data channel is open (a network port opens off the
    // UI thread), for a few seconds at most; false when it did not open.
    static bool awaitOpen(TForm1& form);
    // The far end of the pseudo-terminal; null for the other targets.
    PseudoTerminal* farEnd() const { return pty.get(); }

private:
    const Target target;
    std::unique_ptr<PseudoTerminal> pty;
    std::unique_ptr<Ser2netServer> server;
};

#endif
