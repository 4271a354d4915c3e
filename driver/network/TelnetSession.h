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
#include <deque>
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
    // SET-CONTROL values that set and clear the break.
    static constexpr uint8_t kBreakOn = 5;
    static constexpr uint8_t kBreakOff = 6;
    // Negotiation replies to a server that never reads stop here rather than pile up.
    static constexpr std::size_t kMaxOutbound = 64 * 1024;

    enum class ComPort { Asked, Accepted, Refused };

    // Queues the opening requests, a timing mark last: its answer tells that the server has read
    // them and said what it had to say to them.
    TelnetSession();

    // Takes bytes from the server: data bytes are appended to data, negotiation is answered.
    void receive(const uint8_t* bytes, std::size_t size, std::vector<uint8_t>& data);
    // Queues a COM-PORT-OPTION command and makes it the request outstanding: from now on the
    // server's next answer of the same kind (the same command; for SET-CONTROL the same group: flow,
    // break, DTR or RTS) is its reply, unless it repeats the value of a request that was given up
    // on, which makes it that one's late answer, dropped. False when the outbound queue is full.
    bool request(Command command, const std::vector<uint8_t>& value);
    // The reply to the request outstanding; none until it came.
    const std::optional<std::vector<uint8_t>>& reply() const { return reply_; }
    // Ends the request outstanding. Without a reply it is given up on: its answer, should it come
    // later, is dropped.
    void settle();
    // Whether answer grants what command asked for with value: the same value, a rate within 3 %,
    // either break state (ser2net answers both with "on").
    static bool grants(Command command, const std::vector<uint8_t>& value,
                       const std::vector<uint8_t>& answer);
    // Appends data with each IAC doubled.
    static void escape(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out);

    std::vector<uint8_t>& outbound() { return outbound_; }
    ComPort comPort() const { return comPort_; }
    // The server has answered the opening's timing mark.
    bool openingRead() const { return openingRead_; }
    // The last modem-state notification: CTS 0x10, DSR 0x20, RI 0x40, CD 0x80 and their deltas.
    std::optional<uint8_t> modemState() const { return modemState_; }

private:
    enum class Side : uint8_t { Off, Asked, On };
    struct Request {
        Command command;
        std::vector<uint8_t> value;
    };
    static constexpr std::size_t kCommands = 13;
    static constexpr uint8_t kAnswerOffset = 100;
    // Requests given up on whose late answers are still looked out for; older ones are forgotten.
    static constexpr std::size_t kMaxGivenUp = 16;

    void negotiation(uint8_t verb, uint8_t option) override;
    void subnegotiation(uint8_t option, const std::vector<uint8_t>& payload) override;
    // A whole sequence or nothing, so the stream never holds half of one.
    bool queue(const std::vector<uint8_t>& bytes);
    void ask(uint8_t verb, uint8_t option);
    void answered(Command command, const std::vector<uint8_t>& value);

    TelnetParser parser_;
    std::vector<uint8_t> outbound_;
    std::array<Side, 256> local_{};
    std::array<Side, 256> remote_{};
    ComPort comPort_ = ComPort::Asked;
    std::optional<Request> outstanding_;
    std::optional<std::vector<uint8_t>> reply_;
    std::deque<Request> givenUp_;
    bool openingRead_ = false;
    std::optional<uint8_t> modemState_;
};

#endif
