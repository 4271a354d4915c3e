// SPDX-License-Identifier: MIT
// The line-oriented firmware behind a simulated board's first channel. It sees what the host writes
// and answers into the channel's receive queue; a command ends with CR, an LF right after it is
// ignored, nothing is echoed. loadx and loady take one file by XMODEM or YMODEM, as a boot loader
// does, and tell its length and CRC-32.
#ifndef BOARDFIRMWARE_H
#define BOARDFIRMWARE_H

#include "LineSettings.h"
#include "LoadedImage.h"
#include "ModemReceiver.h"
#include "ReceiveQueue.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class SimulatedChip;

class BoardFirmware {
public:
    static constexpr uint64_t kMaxFlood = 1000000000;
    static constexpr std::chrono::seconds kMaxUnplug{3600};
    static constexpr std::chrono::seconds kDefaultUnplug{3};
    static constexpr std::size_t kMaxLine = 256;

    explicit BoardFirmware(SimulatedChip& chip) : chip_(chip) {}

    void receive(const uint8_t* data, std::size_t size, const LineSettings& settings, ReceiveQueue& out);
    // A break on the line ends the command being typed, as a framing error would.
    void breakReceived(ReceiveQueue& out);
    // The host looks for data: the time that passed reaches a transfer under way.
    void idle(ReceiveQueue& out);
    // The lines this end drives towards the host, as ZU_MODEM_* bits.
    uint32_t inputLines() const { return inputLines_; }

private:
    void execute(std::string_view line, const LineSettings& settings, ReceiveQueue& out);
    std::string statusLine(const LineSettings& settings) const;
    bool setInputLine(std::string_view argument);
    void startLoad(ModemProtocol protocol, ReceiveQueue& out);
    // Hands on what the transfer sends, and the result line once it has ended.
    void answerLoad(ReceiveQueue& out);

    SimulatedChip& chip_;
    std::string line_;
    bool lineTooLong_ = false;
    bool afterCr_ = false;
    uint32_t inputLines_ = 0;
    // While loadx or loady runs, every byte from the host is the transfer's.
    std::unique_ptr<LoadedImage> image_;
    std::unique_ptr<ModemReceiver> load_;
    std::chrono::steady_clock::time_point ticked_;
};

#endif
