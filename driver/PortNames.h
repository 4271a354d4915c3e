// SPDX-License-Identifier: MIT
// The ports the user named: those of ZUKQIO_PORTS, read afresh each time, then those added through
// ZU_AddPorts, kept for the rest of the run.
#ifndef PORTNAMES_H
#define PORTNAMES_H

#include "NamedPort.h"
#include "ZUkqio.h"

#include <mutex>
#include <string>
#include <vector>

class PortNames {
public:
    static constexpr std::size_t kMaxNames = 64;

    // Variable names take places 0 to 63, added names the places after, so neither moves the other.
    std::vector<NamedPort> current() const;
    // Adds every name of the comma-separated list, or none when one is neither an absolute path nor
    // a valid network URL.
    ZU_STATUS add(const char* names);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> added_;
};

#endif
