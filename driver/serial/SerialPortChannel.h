// SPDX-License-Identifier: MIT
// A tty opened as a channel: exclusive, raw, non-blocking. Reads and writes never wait long, so a
// port stalled by flow control or gone with its adapter never holds up the caller; a hang-up or an
// I/O error marks the channel lost for good.
#ifndef SERIALPORTCHANNEL_H
#define SERIALPORTCHANNEL_H

#include "Channel.h"
#include "FileDescriptor.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class SerialPortChannel : public Channel {
public:
    // Opens path for this process alone and sets it to raw 9600 baud, 8N1, no flow control.
    static ZU_STATUS open(const std::string& path, std::shared_ptr<Channel>& channel);

    explicit SerialPortChannel(FileDescriptor fd);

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
    // No call waits longer than this for the line, so a caller that is asked to stop (the
    // program's disconnect) never waits long for one in progress.
    static constexpr std::chrono::milliseconds kLineWait{20};
    static constexpr std::chrono::milliseconds kCloseDrain{200};
    static constexpr std::chrono::milliseconds kDrainPoll{1};

    // The status for a failed system call: errors that mean the device is gone mark it lost.
    ZU_STATUS failure(int error, ZU_STATUS otherwise);
    // A failed modem-control ioctl: a tty without modem lines (a pseudo-terminal) refuses them all.
    ZU_STATUS modemFailure(int error);
    ZU_STATUS setModemLine(int line, bool on);
    // Edits the line settings, applies them and checks that the driver took them; if it did not,
    // the port keeps what it had and the call answers refused.
    template <typename Edit> ZU_STATUS change(Edit&& edit, ZU_STATUS refused);

    FileDescriptor fd_;
    std::mutex settingsMutex_;
    std::atomic<bool> lost_{false};
    // Set by a bit-bang request, so control bytes never go out as serial data.
    std::atomic<bool> bitBangAsked_{false};
    std::atomic<uint8_t> latency_{16};
    // Released at close, so the line is never left in break.
    std::atomic<bool> breakOn_{false};
};

#endif
