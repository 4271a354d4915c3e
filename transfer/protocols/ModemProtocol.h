// SPDX-License-Identifier: MIT
// The three file transfer protocols a boot loader speaks.
#ifndef MODEMPROTOCOL_H
#define MODEMPROTOCOL_H

#include <string_view>

enum class ModemProtocol { Xmodem, Xmodem1k, Ymodem };

constexpr std::string_view modemProtocolName(ModemProtocol protocol)
{
    switch (protocol) {
    case ModemProtocol::Xmodem:
        return "XMODEM";
    case ModemProtocol::Xmodem1k:
        return "XMODEM-1K";
    case ModemProtocol::Ymodem:
        return "YMODEM";
    }
    return {};
}

#endif
