// SPDX-License-Identifier: MIT
// Splits a telnet byte stream from the server into data and commands. It keeps its state between
// calls, so a sequence may be cut anywhere; a doubled IAC is one data byte; a sub-negotiation is
// held to a bounded size, so no stream makes it grow.
#ifndef TELNETPARSER_H
#define TELNETPARSER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Telnet {
constexpr uint8_t kSe = 240;
constexpr uint8_t kSb = 250;
constexpr uint8_t kWill = 251;
constexpr uint8_t kWont = 252;
constexpr uint8_t kDo = 253;
constexpr uint8_t kDont = 254;
constexpr uint8_t kIac = 255;
} // namespace Telnet

class TelnetParser {
public:
    // Longer sub-negotiations are dropped whole: none of those we read comes near it.
    static constexpr std::size_t kMaxSubnegotiation = 256;

    class Listener {
    public:
        virtual ~Listener() = default;
        // WILL, WONT, DO or DONT with its option.
        virtual void negotiation(uint8_t verb, uint8_t option) = 0;
        virtual void subnegotiation(uint8_t option, const std::vector<uint8_t>& payload) = 0;
    };

    // Appends the data bytes of input to data, telling the listener of each command as it ends.
    void feed(const uint8_t* input, std::size_t size, std::vector<uint8_t>& data, Listener& listener);

private:
    enum class State { Data, Command, Option, SubnegotiationOption, Subnegotiation, SubnegotiationCommand };

    void command(uint8_t byte);
    void collect(uint8_t byte);

    State state_ = State::Data;
    uint8_t verb_ = 0;
    uint8_t subnegotiationOption_ = 0;
    bool overflow_ = false;
    std::vector<uint8_t> payload_;
};

#endif
