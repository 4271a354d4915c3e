// SPDX-License-Identifier: MIT
// Runs a transfer engine over a non-blocking descriptor (a pseudo-terminal's end): what it sends is
// written, what arrives is fed to it, and the time that passes on the steady clock, optionally sped
// up so that a test sees a 60 s timeout within a second.
#ifndef MODEMPUMP_H
#define MODEMPUMP_H

#include "ModemEngine.h"

#include <chrono>
#include <functional>

class ModemPump {
public:
    ModemPump(ModemEngine& engine, int fd) : engine_(engine), fd_(fd) {}

    // Until the engine ends (and its last bytes are written) or the limit passes; each turn of the
    // loop calls turn. True if the engine ended.
    bool run(std::chrono::milliseconds limit, const std::function<void()>& turn = {});
    void setSpeedUp(int factor) { speedUp_ = factor; }

private:
    bool flush();

    ModemEngine& engine_;
    int fd_;
    int speedUp_ = 1;
    std::vector<uint8_t> pending_;
};

#endif
