// SPDX-License-Identifier: MIT
#include "TelnetParser.h"

#include <cstring>

using namespace Telnet;

// Runs the server's bytes through a state machine: feed() switches on state_, and command() picks
// the state that follows an IAC, both in plain data and inside a sub-negotiation. What a sequence
// has given so far waits in verb_, subnegotiationOption_ and payload_ until its last byte, when
// the listener is called from within feed().
void TelnetParser::command(uint8_t byte)
{
    if (byte >= kWill && byte <= kDont) {
        verb_ = byte;
        state_ = State::Option;
    } else if (byte == kSb) {
        state_ = State::SubnegotiationOption;
    } else {
        // NOP, GA, a stray SE and the like carry nothing for a serial port.
        state_ = State::Data;
    }
}

void TelnetParser::collect(uint8_t byte)
{
    // Past the limit bytes are still consumed, only not kept, so the parser stays in step until
    // IAC SE and then drops the whole payload.
    if (payload_.size() < kMaxSubnegotiation)
        payload_.push_back(byte);
    else
        overflow_ = true;
}

void TelnetParser::feed(const uint8_t* input, std::size_t size, std::vector<uint8_t>& data,
                        Listener& listener)
{
    const uint8_t* const end = input + size;
    // The loop does not advance p itself: each case must consume at least one byte, or it would
    // never end.
    for (const uint8_t* p = input; p < end;) {
        switch (state_) {
        case State::Data: {
            // Runs of plain bytes go across in one piece.
            const auto* iac = static_cast<const uint8_t*>(std::memchr(p, kIac, std::size_t(end - p)));
            const uint8_t* runEnd = iac ? iac : end;
            data.insert(data.end(), p, runEnd);
            p = runEnd;
            if (iac) {
                state_ = State::Command;
                ++p;
            }
            break;
        }
        case State::Command: {
            const uint8_t byte = *p++;
            if (byte == kIac) {
                // 65 255 255 66 comes out as 65 255 66.
                data.push_back(kIac);
                state_ = State::Data;
            } else {
                command(byte);
            }
            break;
        }
        case State::Option:
            state_ = State::Data;
            listener.negotiation(verb_, *p++);
            break;
        case State::SubnegotiationOption:
            subnegotiationOption_ = *p++;
            payload_.clear();
            overflow_ = false;
            state_ = State::Subnegotiation;
            break;
        case State::Subnegotiation: {
            const uint8_t byte = *p++;
            if (byte == kIac)
                state_ = State::SubnegotiationCommand;
            else
                collect(byte);
            break;
        }
        case State::SubnegotiationCommand: {
            const uint8_t byte = *p++;
            if (byte == kIac) {
                state_ = State::Subnegotiation;
                // A doubled IAC inside a payload is stored, and counted towards the limit, as one
                // byte.
                collect(kIac);
            } else if (byte == kSe) {
                state_ = State::Data;
                if (!overflow_)
                    listener.subnegotiation(subnegotiationOption_, payload_);
            } else {
                // A sub-negotiation cut short by another command: what came of it is dropped.
                command(byte);
            }
            break;
        }
        }
    }
}
