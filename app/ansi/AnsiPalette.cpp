// SPDX-License-Identifier: MIT
#include "AnsiPalette.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kStandardColours = 16;
constexpr int kCubeStart = 16;
constexpr int kCubeSide = 6;
constexpr int kGreyStart = 232;
constexpr int kGreyFirstLevel = 8;
constexpr int kGreyStep = 10;

// Darker than a black-background terminal's, so yellow, cyan and green stay legible on white; white
// itself is a light grey, so white text still shows on the view and a white background still
// reads as white.
constexpr std::array<TextStyle::Colour, kStandardColours> kStandard = {
    TextStyle::rgb(0x00, 0x00, 0x00), // black
    TextStyle::rgb(0xC0, 0x1C, 0x28), // red
    TextStyle::rgb(0x1A, 0x7F, 0x37), // green
    TextStyle::rgb(0x9A, 0x6A, 0x00), // yellow
    TextStyle::rgb(0x1C, 0x4F, 0xC4), // blue
    TextStyle::rgb(0x9C, 0x2C, 0x9C), // magenta
    TextStyle::rgb(0x0B, 0x7A, 0x86), // cyan
    TextStyle::rgb(0xA8, 0xA8, 0xA8), // white
    TextStyle::rgb(0x5E, 0x5E, 0x5E), // bright black
    TextStyle::rgb(0xE0, 0x1B, 0x24), // bright red
    TextStyle::rgb(0x26, 0xA2, 0x48), // bright green
    TextStyle::rgb(0xC0, 0x8A, 0x00), // bright yellow
    TextStyle::rgb(0x35, 0x6C, 0xF0), // bright blue
    TextStyle::rgb(0xC0, 0x3C, 0xC0), // bright magenta
    TextStyle::rgb(0x10, 0x9C, 0xAC), // bright cyan
    TextStyle::rgb(0xD8, 0xD8, 0xD8), // bright white
};

std::uint8_t cubeLevel(int step)
{
    return std::uint8_t(step == 0 ? 0 : 55 + 40 * step);
}

} // namespace

TextStyle::Colour ansiPaletteColour(int index)
{
    index = std::clamp(index, 0, 255);
    if (index < kStandardColours)
        return kStandard[std::size_t(index)];
    if (index < kGreyStart) {
        const int cube = index - kCubeStart;
        return TextStyle::rgb(cubeLevel(cube / (kCubeSide * kCubeSide)),
                              cubeLevel(cube / kCubeSide % kCubeSide), cubeLevel(cube % kCubeSide));
    }
    const auto level = std::uint8_t(kGreyFirstLevel + kGreyStep * (index - kGreyStart));
    return TextStyle::rgb(level, level, level);
}
