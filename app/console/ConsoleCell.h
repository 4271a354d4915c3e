// SPDX-License-Identifier: MIT
#ifndef CONSOLECELL_H
#define CONSOLECELL_H

#include "TextStyle.h"

#include <cstdint>
#include <vector>

// One character cell of the console, packed: a full scrollback of wide rows is millions of them.
struct ConsoleCell {
    std::uint32_t character : 21; // 0: nothing drawn, as after an erase or a NUL
    std::uint32_t width : 2;      // 2 on the left half of a wide character, 0 on its right half
    std::uint32_t attributes : 8; // TextStyle::Attribute bits
    TextStyle::Colour foreground;
    TextStyle::Colour background;

    ConsoleCell() : character(0), width(1), attributes(0), foreground(0), background(0) {}

    TextStyle style() const { return {foreground, background, std::uint8_t(attributes)}; }
    bool isBlank() const { return character == 0 || character == ' '; }
};

using ConsoleRow = std::vector<ConsoleCell>;

#endif
