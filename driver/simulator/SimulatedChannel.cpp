// SPDX-License-Identifier: MIT
#include "SimulatedChannel.h"

#include "SimulatedChip.h"

#include <algorithm>
#include <limits>

// Carries out the host's calls on one simulated channel, reading and changing its state under
// mutex_ and checking first that the chip is present. Written bytes drive the pins in bit-bang
// mode; otherwise the wiring decides whether they reach the firmware, loop back or go nowhere.
// Replies collect in received_, where queueStatus may wait for them and read takes them out. For
// that wait to end early, announce, write and setBreak notify arrived_ after adding bytes.
SimulatedChannel::SimulatedChannel(SimulatedChip& chip, Wiring wiring) : chip_(chip), wiring_(wiring)
{
    if (wiring_ == Wiring::Firmware)
        firmware_ = std::make_unique<BoardFirmware>(chip_);
}

ZU_STATUS SimulatedChannel::open()
{
    std::lock_guard lock(mutex_);
    if (chip_.lost())
        return ZU_DEVICE_LOST;
    if (open_)
        return ZU_DEVICE_BUSY;
    open_ = true;
    // A new session starts with an empty queue and no bit-bang or break; line settings, latency
    // and a command half typed to the firmware are not reset here.
    received_.clear();
    bitMode_ = ZU_BITMODE_RESET;
    breakOn_ = false;
    return ZU_OK;
}

bool SimulatedChannel::isOpen() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

void SimulatedChannel::announce(std::string_view text)
{
    std::lock_guard lock(mutex_);
    received_.append(text);
    arrived_.notify_all();
}

// Lets a waiting queueStatus notice a lost chip at once instead of after kIdleWait. Taking no
// lock, it can also be called while mutex_ is held, as during the firmware's unplug command.
void SimulatedChannel::wakeWaiters()
{
    arrived_.notify_all();
}

// Reads open_, so the caller must hold mutex_. A lost chip outranks a closed channel.
ZU_STATUS SimulatedChannel::failure() const
{
    if (chip_.lost())
        return ZU_DEVICE_LOST;
    return open_ ? ZU_OK : ZU_INVALID_HANDLE;
}

// On failure apply is skipped, so the callers' output arguments keep their old values.
template <typename Change> ZU_STATUS SimulatedChannel::change(Change&& apply)
{
    std::lock_guard lock(mutex_);
    const ZU_STATUS status = failure();
    if (status == ZU_OK)
        apply();
    return status;
}

ZU_STATUS SimulatedChannel::queueStatus(uint32_t& bytes)
{
    std::unique_lock lock(mutex_);
    if (firmware_ && failure() == ZU_OK)
        firmware_->idle(received_);
    if (received_.size() == 0 && failure() == ZU_OK)
        arrived_.wait_for(lock, kIdleWait, [this] { return received_.size() > 0 || chip_.lost(); });
    // Asked again because the wait lets go of mutex_: the channel may have been closed or the chip
    // lost meanwhile.
    const ZU_STATUS status = failure();
    if (status == ZU_OK)
        bytes = static_cast<uint32_t>(
            std::min<uint64_t>(received_.size(), std::numeric_limits<uint32_t>::max()));
    return status;
}

ZU_STATUS SimulatedChannel::read(uint8_t* buffer, uint32_t size, uint32_t& bytesRead)
{
    return change([&] { bytesRead = static_cast<uint32_t>(received_.take(buffer, size)); });
}

ZU_STATUS SimulatedChannel::write(const uint8_t* data, uint32_t size, uint32_t& bytesWritten)
{
    return change([&] {
        bytesWritten = size;
        if (bitMode_ == ZU_BITMODE_ASYNC_BITBANG) {
            // The pins hold the last byte: 01 03 leaves 03, while the chip below gets the whole
            // sequence. With size 0 there is no last byte to index.
            if (size > 0)
                pins_ = data[size - 1];
            if (wiring_ == Wiring::Control)
                chip_.controlWritten(data, size);
            return;
        }
        if (wiring_ == Wiring::Firmware)
            firmware_->receive(data, size, settings_, received_);
        else if (wiring_ == Wiring::Loopback)
            received_.append(data, size);
        arrived_.notify_all();
    });
}

ZU_STATUS SimulatedChannel::setBaudRate(uint32_t baud)
{
    return change([&] { settings_.baud = baud; });
}

ZU_STATUS SimulatedChannel::setDataCharacteristics(uint8_t wordLength, uint8_t stopBits, uint8_t parity)
{
    return change([&] {
        settings_.wordLength = wordLength;
        settings_.stopBits = stopBits;
        settings_.parity = parity;
    });
}

ZU_STATUS SimulatedChannel::setFlowControl(uint16_t flow, uint8_t xoffChar, uint8_t xonChar)
{
    return change([&] {
        settings_.flow = flow;
        settings_.xoffChar = xoffChar;
        settings_.xonChar = xonChar;
    });
}

ZU_STATUS SimulatedChannel::setRts(bool on)
{
    return change([&] { settings_.rts = on; });
}

ZU_STATUS SimulatedChannel::setDtr(bool on)
{
    return change([&] { settings_.dtr = on; });
}

ZU_STATUS SimulatedChannel::setBitMode(uint8_t mask, uint8_t mode)
{
    if (mode != ZU_BITMODE_RESET && mode != ZU_BITMODE_ASYNC_BITBANG)
        return ZU_NOT_SUPPORTED;
    return change([&] {
        bitMask_ = mask;
        bitMode_ = mode;
    });
}

ZU_STATUS SimulatedChannel::getBitMode(uint8_t& pins)
{
    return change([&] { pins = pins_ & bitMask_; });
}

ZU_STATUS SimulatedChannel::reset()
{
    return change([&] { received_.clear(); });
}

ZU_STATUS SimulatedChannel::setLatencyTimer(uint8_t milliseconds)
{
    return change([&] { latency_ = milliseconds; });
}

ZU_STATUS SimulatedChannel::getLatencyTimer(uint8_t& milliseconds)
{
    return change([&] { milliseconds = latency_; });
}

// Only the firmware's far end drives input lines; nothing is attached to the others.
ZU_STATUS SimulatedChannel::modemStatus(uint32_t& status)
{
    return change([&] { status = firmware_ ? firmware_->inputLines() : 0; });
}

ZU_STATUS SimulatedChannel::setBreak(bool on)
{
    return change([&] {
        // Only the step from off to on counts, so setting a break that is already on does not send
        // a second "break" line.
        if (on && !breakOn_ && firmware_) {
            firmware_->breakReceived(received_);
            arrived_.notify_all();
        }
        breakOn_ = on;
    });
}

ZU_STATUS SimulatedChannel::close()
{
    std::lock_guard lock(mutex_);
    // Taken before open_ is cleared, since failure() would then report an invalid handle. Even on
    // a lost chip the channel ends up closed, so it can be opened again once the chip is back.
    const ZU_STATUS status = failure();
    open_ = false;
    return status;
}
