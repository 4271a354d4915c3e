// SPDX-License-Identifier: MIT
#ifndef CONSOLECELL_H
#define CONSOLECELL_H

#include "TextStyle.h"

#include <cstdint>
#include <vector>

// One character cell of the console, packed: a full scrollback of wide rows is millions of them.
// The character, its width and the attributes share one word, put together with plain shifts:
// the parser writes a cell per character, and bit-fields cost it a stall on every one.
struct ConsoleCell {
    static constexpr std::uint32_t kCharacterMask = 0x1FFFFF;
    static constexpr int kWidthShift = 21;
    static constexpr int kAttributeShift = 24;

    std::uint32_t code = 1u << kWidthShift; // nothing drawn, one column wide, no attributes
    TextStyle::Colour foreground = TextStyle::kViewColour;
    TextStyle::Colour background = TextStyle::kViewColour;

    // 0: nothing drawn, as after an erase or a NUL.
    char32_t character() const { return char32_t(code & kCharacterMask); }
    // 2 on the left half of a wide character, 0 on its right half.
    int width() const { return int(code >> kWidthShift & 3); }
    std::uint8_t attributes() const { return std::uint8_t(code >> kAttributeShift); }
    void setCharacter(char32_t character, int width)
    {
        code = (code & ~((1u << kAttributeShift) - 1)) | (character & kCharacterMask) |
               std::uint32_t(width) << kWidthShift;
    }
    void setAttributes(std::uint8_t attributes)
    {
        code = (code & ((1u << kAttributeShift) - 1)) | std::uint32_t(attributes) << kAttributeShift;
    }
    TextStyle style() const { return {foreground, background, attributes()}; }
    bool isBlank() const { return character() == 0 || character() == U' '; }
};

using ConsoleRow = std::vector<ConsoleCell>;

#endif
