// SPDX-License-Identifier: MIT
#include "MenuEntryTag.h"

namespace {

// Packs a device index into the low 16 bits and the terminal-only flag into bit 16: index 3 with
// the flag becomes 0x10003, and decode() masks it back to 3.
constexpr std::int32_t kIndexMask = 0xFFFF;
constexpr std::int32_t kTerminalOnlyFlag = 0x10000;

} // namespace

QVariant MenuEntryTag::encode() const
{
    return static_cast<std::int32_t>(index) | (terminalOnly ? kTerminalOnlyFlag : 0);
}

MenuEntryTag MenuEntryTag::decode(const QVariant& data)
{
    const std::int32_t tag = data.toInt();
    if (tag > kIndexMask)
        return {static_cast<std::uint32_t>(tag & kIndexMask), true};
    return {static_cast<std::uint32_t>(tag), false};
}
