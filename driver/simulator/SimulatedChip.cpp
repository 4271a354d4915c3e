// SPDX-License-Identifier: MIT
#include "SimulatedChip.h"

#include "ZUkqioChipTypes.h"

#include <cstdio>
#include <string>

namespace {

uint32_t typeCode(SimulatedChip::Kind kind)
{
    switch (kind) {
    case SimulatedChip::Kind::Board:
        return ZU_TYPE_QL4700;
    case SimulatedChip::Kind::Dual:
        return ZU_TYPE_QL2600;
    case SimulatedChip::Kind::Single:
        break;
    }
    return ZU_TYPE_QL1500;
}

std::size_t channelsOf(SimulatedChip::Kind kind)
{
    switch (kind) {
    case SimulatedChip::Kind::Board:
        return 4;
    case SimulatedChip::Kind::Dual:
        return 2;
    case SimulatedChip::Kind::Single:
        break;
    }
    return 1;
}

// A board has firmware on its first channel, control on its fourth and loopback on the two
// between.
SimulatedChannel::Wiring wiringOf(SimulatedChip::Kind kind, std::size_t index)
{
    if (kind != SimulatedChip::Kind::Board)
        return SimulatedChannel::Wiring::Loopback;
    if (index == 0)
        return SimulatedChannel::Wiring::Firmware;
    return index == 3 ? SimulatedChannel::Wiring::Control : SimulatedChannel::Wiring::Loopback;
}

} // namespace

SimulatedChip::SimulatedChip(Kind kind, unsigned number) : kind_(kind), number_(number)
{
    // Each channel keeps a reference to this chip, so the chip must stay at one address; its copy
    // operations are deleted.
    for (std::size_t i = 0; i < channelsOf(kind_); ++i)
        channels_.push_back(std::make_unique<SimulatedChannel>(*this, wiringOf(kind_, i)));
}

// The second board's first channel gets location id 0x121, serial number QB0002A and description
// "Quarn Board 2 A". The index must be below channelCount().
ZU_DEVICE_INFO SimulatedChip::record(std::size_t index) const
{
    ZU_DEVICE_INFO info{};
    info.flags = channels_[index]->isOpen() ? 1 : 0;
    info.type = typeCode(kind_);
    // Kind, chip number and channel number keep every simulated location id apart.
    info.locationId =
        (static_cast<uint32_t>(kind_) + 1) << 8 | number_ << 4 | static_cast<uint32_t>(index + 1);
    const bool lettered = channels_.size() > 1;
    // On a one-channel chip the NUL ends the serial number right after the digits, as in QS0001.
    const char letter = lettered ? static_cast<char>('A' + index) : '\0';
    // Indexed by Kind, so the order must match the enum: Board, Dual, Single.
    static constexpr char kSerialPrefix[] = {'B', 'D', 'S'};
    std::snprintf(info.serialNumber, sizeof info.serialNumber, "Q%c%04u%c",
                  kSerialPrefix[static_cast<int>(kind_)], number_, letter);
    std::string description = kind_ == Kind::Board ? "Quarn Board" : zuChipType(info.type).model;
    // The first chip of a kind goes without a number.
    if (number_ > 1)
        description += " " + std::to_string(number_);
    if (lettered)
        description += std::string(" ") + letter;
    std::snprintf(info.description, sizeof info.description, "%s", description.c_str());
    return info;
}

bool SimulatedChip::gone() const
{
    // lost_ is never cleared, so once the time is up the chip is lost but no longer gone, which
    // tells Simulator::collect to replace it.
    return lost() && std::chrono::steady_clock::now().time_since_epoch().count() < back_.load();
}

void SimulatedChip::unplug(std::chrono::seconds away)
{
    const auto back = std::chrono::steady_clock::now() + away;
    // Stored before lost_, whose release pairs with the acquire in lost(): whoever sees the chip
    // lost also sees this time.
    back_.store(back.time_since_epoch().count());
    lost_.store(true, std::memory_order_release);
    for (const auto& channel : channels_)
        channel->wakeWaiters();
}

void SimulatedChip::controlWritten(const uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        // Each byte is compared with the one before it, across calls too. The bytes 00 02 02 00 02
        // announce twice, once for each rise of the reset bit; the initial -1 counts as not set.
        const int before = control_.exchange(data[i]);
        const bool wasSet = before >= 0 && (before & kResetLine) != 0;
        if (!wasSet && (data[i] & kResetLine) != 0)
            channels_[0]->announce("Quarn Board ready\r\n");
    }
}
