// SPDX-License-Identifier: MIT
#include "TelnetSession.h"

using namespace Telnet;

namespace {

// Keeps the client's telnet state and turns server bytes into data, replies and recorded answers.
// The constructor queues the opening requests; receive() runs the parser, which calls back
// negotiation() and subnegotiation(). Replies and commands share outbound_, in the order they were
// queued. Nothing here locks, so the caller must keep calls from overlapping.
constexpr uint8_t kBinary = 0;
constexpr uint8_t kSuppressGoAhead = 3;

bool wantedHere(uint8_t option)
{
    return option == kBinary || option == kSuppressGoAhead || option == TelnetSession::kComPortOption;
}

// The COM-PORT-OPTION is missing here on purpose: only our side offers it, so a server's WILL 44
// gets DONT 44.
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
}

// WILL speaks of our side, DO of the server's. Asked lets negotiation() take the reply without
// answering it.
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

bool TelnetSession::queueCommand(Command command, const std::vector<uint8_t>& value)
{
    std::vector<uint8_t> bytes{kIac, kSb, kComPortOption, command};
    // Only the value is escaped; the IACs that frame the command must stay single.
    escape(value.data(), value.size(), bytes);
    bytes.insert(bytes.end(), {kIac, kSe, kIac, kDo, kTimingMark});
    if (!queue(bytes))
        return false;
    // Counted only once queued, or a waiter would expect a mark that was never sent.
    ++timingMarksAsked_;
    return true;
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
        // WILL and WONT count alike, since either shows the server got that far.
        ++timingMarks_;
        return;
    }
    const bool enable = verb == kWill || verb == kDo;
    const bool ours = verb == kDo || verb == kDont; // the server asks about our side
    // DO 44 after our WILL 44 finds Asked, so it turns On silently and comPort_ becomes Accepted;
    // DONT 44 gives Off and Refused.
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
    // Codes 100 to 112 pass and index answers_ 0 to 12: 101 lands in the slot of kSetBaudRate.
    if (option != kComPortOption || payload.empty() || payload[0] < kAnswerOffset ||
        payload[0] >= kAnswerOffset + kCommands)
        return;
    Answer& answer = answers_[payload[0] - kAnswerOffset];
    ++answer.count;
    answer.value.assign(payload.begin() + 1, payload.end());
    if (payload[0] == kAnswerOffset + kNotifyModemState && payload.size() > 1)
        modemState_ = payload[1];
}
