// SPDX-License-Identifier: MIT
#include "TelnetSession.h"

#include "SerialLine.h"

using namespace Telnet;

namespace {

// Turns the server's bytes into data, negotiation replies and command answers, and collects its
// own requests and replies in one bounded queue. receive() drives the parser, which calls back
// into negotiation() and subnegotiation() while it runs: the first keeps a state per option and
// side, the second hands COM-PORT answers to answered(). request() holds one command open at a
// time; settle() moves an unanswered one to the given-up list, so that its late answer is not
// taken for the reply to the next. The owner has to send and empty outbound() itself.
constexpr uint8_t kBinary = 0;
constexpr uint8_t kSuppressGoAhead = 3;

// The groups of SET-CONTROL values, each with its own answer: flow (ser2net answers a flow it
// refuses with an inbound flow value), break, DTR, RTS.
int controlGroup(uint8_t value)
{
    if (value >= 4 && value <= 6)
        return 1;
    if (value >= 7 && value <= 9)
        return 2;
    if (value >= 10 && value <= 12)
        return 3;
    // Values 0 to 3 and those above 12 land here together, which is how a flow request meets an
    // inbound flow answer.
    return 0;
}

bool sameKind(TelnetSession::Command command, const std::vector<uint8_t>& value,
              TelnetSession::Command other, const std::vector<uint8_t>& answer)
{
    if (command != other)
        return false;
    if (command != TelnetSession::kSetControl)
        return true;
    // A SET-CONTROL without a value has no group and matches nothing; 8 and 9 match each other, 8
    // and 11 do not.
    return !value.empty() && !answer.empty() && controlGroup(value[0]) == controlGroup(answer[0]);
}

// Most significant byte first: 0, 0, 0x25, 0x80 gives 0x2580, which is 9600. The caller makes sure
// that there are four bytes.
uint32_t rate(const std::vector<uint8_t>& bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

bool wantedHere(uint8_t option)
{
    return option == kBinary || option == kSuppressGoAhead || option == TelnetSession::kComPortOption;
}

bool wantedThere(uint8_t option)
{
    return option == kBinary || option == kSuppressGoAhead;
}

} // namespace

TelnetSession::TelnetSession()
{
    ask(kWill, kBinary);
    ask(kDo, kBinary);
    ask(kWill, kSuppressGoAhead);
    ask(kDo, kSuppressGoAhead);
    ask(kWill, kComPortOption);
    queue({kIac, kDo, kTimingMark});
}

void TelnetSession::ask(uint8_t verb, uint8_t option)
{
    (verb == kWill ? local_ : remote_)[option] = Side::Asked;
    queue({kIac, verb, option});
}

bool TelnetSession::queue(const std::vector<uint8_t>& bytes)
{
    if (outbound_.size() + bytes.size() > kMaxOutbound)
        return false;
    outbound_.insert(outbound_.end(), bytes.begin(), bytes.end());
    return true;
}

void TelnetSession::escape(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out)
{
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(data[i]);
        if (data[i] == kIac)
            out.push_back(kIac);
    }
}

bool TelnetSession::request(Command command, const std::vector<uint8_t>& value)
{
    std::vector<uint8_t> bytes{kIac, kSb, kComPortOption, command};
    // A value byte of 255 sent single would read as the start of a command.
    escape(value.data(), value.size(), bytes);
    bytes.insert(bytes.end(), {kIac, kSe});
    if (!queue(bytes))
        return false;
    // Settled only once the bytes are queued, so a full queue leaves the earlier request and its
    // reply as they were.
    settle();
    outstanding_ = Request{command, value};
    return true;
}

void TelnetSession::settle()
{
    if (outstanding_ && !reply_) {
        if (givenUp_.size() == kMaxGivenUp)
            givenUp_.pop_front();
        givenUp_.push_back(std::move(*outstanding_));
    }
    outstanding_.reset();
    reply_.reset();
}

bool TelnetSession::grants(Command command, const std::vector<uint8_t>& value,
                           const std::vector<uint8_t>& answer)
{
    if (command == kSetBaudRate) {
        if (value.size() != 4 || answer.size() != 4)
            return false;
        return SerialLine::SameBaud(rate(value), rate(answer));
    }
    if (command == kSetControl && !value.empty() && (value[0] == kBreakOn || value[0] == kBreakOff))
        return !answer.empty() && (answer[0] == kBreakOn || answer[0] == kBreakOff);
    return answer == value;
}

void TelnetSession::answered(Command command, const std::vector<uint8_t>& value)
{
    const bool forOutstanding =
        outstanding_ && !reply_ && sameKind(outstanding_->command, outstanding_->value, command, value);
    // A grant goes to the current request first. Say DTR value 8 was given up on and 9 is
    // outstanding: an answer 8 does not grant 9, so it removes the old request below, and the 9
    // that follows becomes the reply.
    if (forOutstanding && grants(command, outstanding_->value, value)) {
        reply_ = value;
        return;
    }
    // The oldest request given up on that this answer grants had it coming.
    for (auto late = givenUp_.begin(); late != givenUp_.end(); ++late) {
        if (sameKind(late->command, late->value, command, value) && grants(command, late->value, value)) {
            givenUp_.erase(late);
            return;
        }
    }
    // It grants neither this request nor an older one, so it is kept as the reply, and grants()
    // will tell the caller that it is a refusal.
    if (forOutstanding)
        reply_ = value;
}

void TelnetSession::receive(const uint8_t* bytes, std::size_t size, std::vector<uint8_t>& data)
{
    parser_.feed(bytes, size, data, *this);
}

void TelnetSession::negotiation(uint8_t verb, uint8_t option)
{
    // Each side's state changes only on a real change, and a request we made is not answered
    // again, so two agreeing ends never loop.
    if (option == kTimingMark && (verb == kWill || verb == kWont)) {
        // Either answer proves that the server has read this far, so WONT counts as much as WILL.
        openingRead_ = true;
        return;
    }
    const bool enable = verb == kWill || verb == kDo;
    const bool ours = verb == kDo || verb == kDont; // the server asks about our side
    Side& side = (ours ? local_ : remote_)[option];
    const bool wanted = ours ? wantedHere(option) : wantedThere(option);
    const uint8_t yes = ours ? kWill : kDo;
    const uint8_t no = ours ? kWont : kDont;
    if (enable && wanted) {
        if (side == Side::Off)
            queue({kIac, yes, option});
        side = Side::On;
    } else if (enable) {
        queue({kIac, no, option});
    } else {
        if (side == Side::On)
            queue({kIac, no, option});
        side = Side::Off;
    }
    if (ours && option == kComPortOption)
        comPort_ = side == Side::On ? ComPort::Accepted : ComPort::Refused;
}

void TelnetSession::subnegotiation(uint8_t option, const std::vector<uint8_t>& payload)
{
    // Only 100 to 112 pass, so the subtraction below cannot wrap: 101 becomes 1, the baud rate,
    // and 112 becomes 12, the purge.
    if (option != kComPortOption || payload.empty() || payload[0] < kAnswerOffset ||
        payload[0] >= kAnswerOffset + kCommands)
        return;
    const auto command = Command(payload[0] - kAnswerOffset);
    if (command == kNotifyModemState) {
        if (payload.size() > 1)
            modemState_ = payload[1];
        return;
    }
    answered(command, std::vector<uint8_t>(payload.begin() + 1, payload.end()));
}
