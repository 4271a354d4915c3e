// SPDX-License-Identifier: MIT
// What the sending and the receiving engine share. An engine does no I/O and reads no clock: the
// host hands it the bytes that came from the far end and the time that passed, and takes from it
// the bytes to send. Files are read and written through the host's interfaces.
#ifndef MODEMENGINE_H
#define MODEMENGINE_H

#include "ModemProtocol.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ModemEngine {
public:
    enum class State { Running, Finished, Failed, Stopped };

    static constexpr unsigned kMaxTries = 10;

    explicit ModemEngine(ModemProtocol protocol) : protocol_(protocol) {}
    virtual ~ModemEngine() = default;
    ModemEngine(const ModemEngine&) = delete;
    ModemEngine& operator=(const ModemEngine&) = delete;

    // Bytes from the far end; answers how many were the transfer's. Those after the end of it
    // (the far end's next words) are the host's to show.
    std::size_t receive(const uint8_t* data, std::size_t size);
    // Time that passed since the last call.
    void tick(std::chrono::milliseconds elapsed);
    // The user ends it: the far end is told with CAN CAN CAN.
    void stop();

    // What is to be sent, in order; each byte is handed out once.
    std::vector<uint8_t> takeOutgoing();
    bool hasOutgoing() const { return !outgoing_.empty(); }

    ModemProtocol protocol() const { return protocol_; }
    State state() const { return state_; }
    bool isRunning() const { return state_ == State::Running; }
    // Why it failed, in a sentence for the user.
    const std::string& failure() const { return failure_; }
    // The file being moved (as the sender named it, for YMODEM), its bytes so far and its size where known.
    const std::string& fileName() const { return fileName_; }
    uint64_t bytes() const { return bytes_; }
    std::optional<uint64_t> size() const { return size_; }
    // Blocks sent again, or asked for again, over the whole transfer.
    unsigned retries() const { return retries_; }

protected:
    using Clock = std::chrono::milliseconds;

    virtual void take(uint8_t byte) = 0;
    virtual void timeUp() = 0;

    void send(uint8_t byte) { outgoing_.push_back(byte); }
    std::vector<uint8_t>& outgoing() { return outgoing_; }
    void finish() { state_ = State::Finished; }
    // Ends on a byte that is not the transfer's any more.
    void finishBefore()
    {
        finish();
        lastByteTaken_ = false;
    }
    // Ends with the reason; the far end is told unless it ended first.
    void fail(std::string why, bool tellFarEnd = true);
    // Counts CANs in a row; two mean the far end gave up.
    bool farEndCancels(uint8_t byte);
    void setDeadline(Clock fromNow) { deadline_ = now_ + fromNow; }
    Clock now() const { return now_; }
    void countRetry() { ++retries_; }

    std::string fileName_;
    uint64_t bytes_ = 0;
    std::optional<uint64_t> size_;

private:
    void cancelFarEnd();

    const ModemProtocol protocol_;
    State state_ = State::Running;
    std::string failure_;
    std::vector<uint8_t> outgoing_;
    Clock now_{0};
    Clock deadline_{0};
    unsigned cancels_ = 0;
    unsigned retries_ = 0;
    bool lastByteTaken_ = true;
};

#endif
