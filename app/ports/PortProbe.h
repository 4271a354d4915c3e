// SPDX-License-Identifier: MIT
#ifndef PORTPROBE_H
#define PORTPROBE_H

#include <atomic>
#include <string>
#include <thread>

// Finds out on a thread of its own whether a listed port opens, so that the one asking (the
// reconnect's look on the UI thread) never waits on the network: a network port is listed whether
// or not anything answers at its address, and opening one may wait for an unreachable host.
class PortProbe {
public:
    PortProbe() = default;
    PortProbe(const PortProbe&) = delete;
    PortProbe& operator=(const PortProbe&) = delete;
    // Waits for a look in progress, which the library bounds.
    ~PortProbe();

    // True when the last look, finished since the last call, opened the port with this
    // description; else starts a look when none runs. Never waits.
    bool opened(const std::string& description);

private:
    std::thread look;
    // Written by the look, read after it has ended; lookEnded tells when.
    std::string lookedFor;
    bool lookOpened = false;
    std::atomic<bool> lookEnded{true};
};

#endif
