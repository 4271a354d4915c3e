// SPDX-License-Identifier: MIT
// One channel of a simulated chip. Its lock guards everything below it; a board's fourth channel
// may take the first channel's lock while holding its own, never the other way round.
#ifndef SIMULATEDCHANNEL_H
#define SIMULATEDCHANNEL_H

#include "BoardFirmware.h"
#include "Channel.h"
#include "LineSettings.h"
#include "ReceiveQueue.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>

class SimulatedChip;

class SimulatedChannel : public Channel {
public:
    // What the far end of the channel does with written bytes.
    enum class Wiring { Firmware, Loopback, Control };

    SimulatedChannel(SimulatedChip& chip, Wiring wiring);

    ZU_STATUS open();
    bool isOpen() const;
    // Text the board sends on its own.
    void announce(std::string_view text);
    // Wakes an idle wait so it sees the chip lost. Takes no lock: the channel that unplugs the
    // chip holds its own.
    void wakeWaiters();

    ZU_STATUS queueStatus(uint32_t& bytes) override;
    ZU_STATUS read(uint8_t* buffer, uint32_t size, uint32_t& bytesRead) override;
    ZU_STATUS write(const uint8_t* data, uint32_t size, uint32_t& bytesWritten) override;
    ZU_STATUS setBaudRate(uint32_t baud) override;
    ZU_STATUS setDataCharacteristics(uint8_t wordLength, uint8_t stopBits, uint8_t parity) override;
    ZU_STATUS setFlowControl(uint16_t flow, uint8_t xoffChar, uint8_t xonChar) override;
    ZU_STATUS setRts(bool on) override;
    ZU_STATUS setDtr(bool on) override;
    ZU_STATUS setBitMode(uint8_t mask, uint8_t mode) override;
    ZU_STATUS getBitMode(uint8_t& pins) override;
    ZU_STATUS reset() override;
    ZU_STATUS setLatencyTimer(uint8_t milliseconds) override;
    ZU_STATUS getLatencyTimer(uint8_t& milliseconds) override;
    ZU_STATUS modemStatus(uint32_t& status) override;
    ZU_STATUS setBreak(bool on) override;
    ZU_STATUS close() override;

private:
    // Longest idle wait in queueStatus; bytes arriving or the chip going away end it sooner.
    static constexpr std::chrono::milliseconds kIdleWait{20};

    // Under the lock: the status every call on this opening fails with, or ZU_OK.
    ZU_STATUS failure() const;
    template <typename Change> ZU_STATUS change(Change&& apply);

    SimulatedChip& chip_;
    const Wiring wiring_;
    std::unique_ptr<BoardFirmware> firmware_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    ReceiveQueue received_;
    LineSettings settings_;
    bool open_ = false;
    uint8_t bitMask_ = 0;
    uint8_t bitMode_ = ZU_BITMODE_RESET;
    uint8_t pins_ = 0;
    uint8_t latency_ = 16;
    bool breakOn_ = false;
};

#endif
