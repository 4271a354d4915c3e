// SPDX-License-Identifier: MIT
// The client side of a telnet connection to a serial port server: option negotiation (binary both
// ways, suppress-go-ahead, the COM-PORT-OPTION of RFC 2217), the COM-PORT commands and the
// server's answers to them, and IAC doubling of outgoing data. It does no I/O: the server's bytes go
// in, data bytes come out, and what is to be sent collects in outbound(), so any stream can be fed
// to it in a test or a fuzzer.
#ifndef TELNETSESSION_H
#define TELNETSESSION_H

#include "TelnetParser.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class TelnetSession : private TelnetParser::Listener {
public:
    static constexpr uint8_t kComPortOption = 44;
    static constexpr uint8_t kTimingMark = 6;
    // Client command codes of the COM-PORT-OPTION; the server answers each with the code + 100.
    enum Command : uint8_t {
        kSetBaudRate = 1,
        kSetDataSize = 2,
        kSetParity = 3,
        kSetStopSize = 4,
        kSetControl = 5,
        kNotifyModemState = 7,
        kPurgeData = 12,
    };
    // Negotiation replies to a server that never reads stop here rather than pile up.
    static constexpr std::size_t kMaxOutbound = 64 * 1024;

    enum class ComPort { Asked, Accepted, Refused };
    struct Answer {
        uint32_t count = 0; // answers so far, so a waiter sees a new one
        std::vector<uint8_t> value;
    };

    // Queues the opening requests.
    TelnetSession();

    // Takes bytes from the server: data bytes are appended to data, negotiation is answered.
    void receive(const uint8_t* bytes, std::size_t size, std::vector<uint8_t>& data);
    // Queues a COM-PORT-OPTION command, then a timing mark that tells when the server has read it.
    // False when the outbound queue is full.
    bool queueCommand(Command command, const std::vector<uint8_t>& value);
    // Appends data with each IAC doubled.
    static void escape(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out);

    std::vector<uint8_t>& outbound() { return outbound_; }
    ComPort comPort() const { return comPort_; }
    const Answer& answer(Command command) const { return answers_[command]; }
    // Timing marks asked for with commands, and answers to them so far: the server answers them in
    // order, so once they are equal it has read every command sent.
    uint32_t timingMarksAsked() const { return timingMarksAsked_; }
    uint32_t timingMarks() const { return timingMarks_; }
    // The last modem-state notification: CTS 0x10, DSR 0x20, RI 0x40, CD 0x80 and their deltas.
    std::optional<uint8_t> modemState() const { return modemState_; }

private:
    enum class Side : uint8_t { Off, Asked, On };
    static constexpr std::size_t kCommands = 13;
    static constexpr uint8_t kAnswerOffset = 100;

    void negotiation(uint8_t verb, uint8_t option) override;
    void subnegotiation(uint8_t option, const std::vector<uint8_t>& payload) override;
    // A whole sequence or nothing, so the stream never holds half of one.
    bool queue(const std::vector<uint8_t>& bytes);
    void ask(uint8_t verb, uint8_t option);

    TelnetParser parser_;
    std::vector<uint8_t> outbound_;
    std::array<Side, 256> local_{};
    std::array<Side, 256> remote_{};
    ComPort comPort_ = ComPort::Asked;
    std::array<Answer, kCommands> answers_{};
    uint32_t timingMarksAsked_ = 0;
    uint32_t timingMarks_ = 0;
    std::optional<uint8_t> modemState_;
};

#endif
