// SPDX-License-Identifier: MIT
#include "SocatPtyPair.h"

#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Starts socat with two linked pseudo-terminals and looks every 5 ms for both links; valid_
// becomes true only once both exist.
constexpr std::chrono::seconds kStartWait{10};

} // namespace

SocatPtyPair::SocatPtyPair(const std::string& firstPath, const std::string& secondPath)
{
    if (!socat_.start({"socat", "PTY,link=" + firstPath + ",rawer", "PTY,link=" + secondPath + ",rawer"}))
        return;
    const auto deadline = std::chrono::steady_clock::now() + kStartWait;
    while (access(firstPath.c_str(), F_OK) != 0 || access(secondPath.c_str(), F_OK) != 0) {
        // A socat that has ended makes no more links, so the wait stops without using up its ten
        // seconds.
        if (std::chrono::steady_clock::now() >= deadline || !socat_.isRunning())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    valid_ = true;
}
