// SPDX-License-Identifier: MIT
#ifndef FILEPROTOCOL_H
#define FILEPROTOCOL_H

#include "ModemProtocol.h"

#include <optional>

// How Send and Receive move a file, in the order of the File page's "Protocol" list. Raw streams
// the bytes as they are.
enum class FileProtocol { Raw, Xmodem, Xmodem1k, Ymodem };

inline std::optional<ModemProtocol> modemProtocol(FileProtocol protocol)
{
    switch (protocol) {
    case FileProtocol::Raw:
        break;
    case FileProtocol::Xmodem:
        return ModemProtocol::Xmodem;
    case FileProtocol::Xmodem1k:
        return ModemProtocol::Xmodem1k;
    case FileProtocol::Ymodem:
        return ModemProtocol::Ymodem;
    }
    return std::nullopt;
}

#endif
