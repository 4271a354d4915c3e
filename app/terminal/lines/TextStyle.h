// SPDX-License-Identifier: MIT
#ifndef TEXTSTYLE_H
#define TEXTSTYLE_H

#include <cstdint>

// How a run of characters is drawn. A plain style draws in the view's own colours, so text that
// nobody styled costs nothing. Free of Qt, so a byte filter can hand styles on without a widget.
struct TextStyle {
    // 0xAARRGGBB. Alpha 0 stands for the view's own colour: its text colour as foreground, its
    // base as background.
    using Colour = std::uint32_t;
    static constexpr Colour kViewColour = 0;

    enum Attribute : std::uint8_t {
        Bold = 0x01,
        Faint = 0x02,
        Italic = 0x04,
        Underline = 0x08,
        Reverse = 0x10,
    };

    Colour foreground = kViewColour;
    Colour background = kViewColour;
    std::uint8_t attributes = 0;

    static constexpr Colour rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        return 0xFF000000u | Colour(red) << 16 | Colour(green) << 8 | blue;
    }

    bool has(Attribute attribute) const { return (attributes & attribute) != 0; }
    void set(Attribute attribute, bool on)
    {
        attributes = on ? std::uint8_t(attributes | attribute) : std::uint8_t(attributes & ~attribute);
    }
    bool isPlain() const
    {
        return foreground == kViewColour && background == kViewColour && attributes == 0;
    }

    friend bool operator==(const TextStyle& a, const TextStyle& b)
    {
        return a.foreground == b.foreground && a.background == b.background && a.attributes == b.attributes;
    }
    friend bool operator!=(const TextStyle& a, const TextStyle& b) { return !(a == b); }
};

#endif
