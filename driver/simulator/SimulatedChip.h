// SPDX-License-Identifier: MIT
// A simulated bridge chip: its channels, its identity in the device list and its presence.
#ifndef SIMULATEDCHIP_H
#define SIMULATEDCHIP_H

#include "SimulatedChannel.h"
#include "ZUkqio.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class SimulatedChip {
public:
    enum class Kind { Board, Dual, Single };
    // Chips of one kind are numbered 1 to this; the number goes into the location id.
    static constexpr unsigned kMaxPerKind = 15;

    SimulatedChip(Kind kind, unsigned number);
    SimulatedChip(const SimulatedChip&) = delete;
    SimulatedChip& operator=(const SimulatedChip&) = delete;

    std::size_t channelCount() const { return channels_.size(); }
    SimulatedChannel& channel(std::size_t index) { return *channels_[index]; }
    ZU_DEVICE_INFO record(std::size_t index) const;

    // Lost: every call on an open channel fails. Gone: lost and still missing from the list.
    bool lost() const { return lost_.load(std::memory_order_acquire); }
    bool gone() const;
    void unplug(std::chrono::seconds away);

    // The last byte written to the fourth channel in bit-bang mode, -1 before the first.
    int controlByte() const { return control_.load(); }
    void controlWritten(const uint8_t* data, std::size_t size);

private:
    static constexpr uint8_t kResetLine = 0x02;

    const Kind kind_;
    const unsigned number_;
    std::vector<std::unique_ptr<SimulatedChannel>> channels_;
    std::atomic<bool> lost_{false};
    std::atomic<std::chrono::steady_clock::rep> back_{0};
    std::atomic<int> control_{-1};
};

#endif
