// SPDX-License-Identifier: MIT
#include "AnsiFilter.h"

#include "AnsiPalette.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kControlIntroducer = '[';
constexpr std::uint8_t kStringTerminatorFinal = '\\';
constexpr std::uint8_t kOperatingSystemCommand = ']';
constexpr std::uint8_t kSelectGraphicRendition = 'm';
// Large enough for any code; keeps a run of digits from overflowing.
constexpr int kValueCeiling = 1 << 20;
constexpr int kColourComponents = 3;

enum Code : int {
    kReset = 0,
    kBold = 1,
    kFaint = 2,
    kItalic = 3,
    kUnderline = 4,
    kReverse = 7,
    kNormalIntensity = 22,
    kNotItalic = 23,
    kNotUnderlined = 24,
    kNotReversed = 27,
    kForeground = 30,
    kExtendedForeground = 38,
    kDefaultForeground = 39,
    kBackground = 40,
    kExtendedBackground = 48,
    kDefaultBackground = 49,
    kBrightForeground = 90,
    kBrightBackground = 100,
};
constexpr int kColours = 8;
constexpr int kIndexedColour = 5;
constexpr int kDirectColour = 2;

bool isIntermediate(std::uint8_t byte)
{
    return byte >= 0x20 && byte <= 0x2F;
}

bool isParameter(std::uint8_t byte)
{
    return byte >= 0x30 && byte <= 0x3F;
}

bool endsControl(std::uint8_t byte)
{
    return byte >= 0x40 && byte <= 0x7E;
}

bool endsEscape(std::uint8_t byte)
{
    return byte >= 0x30 && byte <= 0x7E;
}

bool startsString(std::uint8_t byte)
{
    return byte == kOperatingSystemCommand || byte == 'P' || byte == 'X' || byte == '^' || byte == '_';
}

// Window titles and the like may carry UTF-8.
bool isStringText(std::uint8_t byte)
{
    return (byte >= 0x20 && byte <= 0x7E) || byte >= 0x80;
}

// The parameters of an SGR sequence: values, -1 where one is empty, each marked when a colon put
// it under the one before.
struct Parameters {
    std::array<int, AnsiFilter::kMaxSequence> values{};
    std::array<bool, AnsiFilter::kMaxSequence> underPrevious{};
    int count = 0;

    int valueOr(int index, int empty) const
    {
        return values[std::size_t(index)] < 0 ? empty : values[std::size_t(index)];
    }
};

// Reads the text between "ESC [" and "m"; false for a private sequence, which is no SGR.
bool readParameters(const std::uint8_t* text, int size, Parameters& parameters)
{
    parameters.values[0] = -1;
    parameters.count = 1;
    for (int i = 0; i < size; ++i) {
        const std::uint8_t byte = text[i];
        if (byte >= '0' && byte <= '9') {
            int& value = parameters.values[std::size_t(parameters.count - 1)];
            value = std::min(kValueCeiling, std::max(0, value) * 10 + (byte - '0'));
        } else if (byte == ';' || byte == ':') {
            parameters.values[std::size_t(parameters.count)] = -1;
            parameters.underPrevious[std::size_t(parameters.count)] = byte == ':';
            ++parameters.count;
        } else {
            return false;
        }
    }
    return true;
}

bool isComponent(int value)
{
    return value >= 0 && value <= 255;
}

// An extended colour from values [from, to): "5, index" or "2, red, green, blue"; with colons a
// colour space may come before the components. Sets colour when they make one.
void extendedColour(const Parameters& parameters, int from, int to, bool colons, TextStyle::Colour& colour)
{
    const int size = to - from;
    if (size < 2)
        return;
    const int kind = parameters.valueOr(from, 0);
    if (kind == kIndexedColour) {
        const int index = parameters.valueOr(from + 1, 0);
        if (isComponent(index))
            colour = ansiPaletteColour(index);
        return;
    }
    if (kind != kDirectColour || size < 1 + kColourComponents)
        return;
    const int first = colons && size > 1 + kColourComponents ? from + 2 : from + 1;
    const int red = parameters.valueOr(first, 0);
    const int green = parameters.valueOr(first + 1, 0);
    const int blue = parameters.valueOr(first + 2, 0);
    if (isComponent(red) && isComponent(green) && isComponent(blue))
        colour = TextStyle::rgb(std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue));
}

// How many values after an extended colour's code belong to it when semicolons separate them.
int extendedColourLength(const Parameters& parameters, int code)
{
    if (code + 1 >= parameters.count)
        return 0;
    const int kind = parameters.valueOr(code + 1, 0);
    const int wanted = kind == kIndexedColour ? 2 : kind == kDirectColour ? 1 + kColourComponents : 1;
    return std::min(wanted, parameters.count - code - 1);
}

void applyCode(const Parameters& parameters, int code, int subFrom, int& next, TextStyle& style)
{
    const int value = parameters.valueOr(code, 0);
    switch (value) {
    case kReset:
        style = TextStyle();
        return;
    case kBold:
        style.set(TextStyle::Bold, true);
        return;
    case kFaint:
        style.set(TextStyle::Faint, true);
        return;
    case kItalic:
        style.set(TextStyle::Italic, true);
        return;
    case kUnderline:
        // "4:0" is no underline; "4:3" and the like are underlines of other shapes.
        style.set(TextStyle::Underline, next == subFrom || parameters.valueOr(subFrom, 1) != 0);
        return;
    case kReverse:
        style.set(TextStyle::Reverse, true);
        return;
    case kNormalIntensity:
        style.set(TextStyle::Bold, false);
        style.set(TextStyle::Faint, false);
        return;
    case kNotItalic:
        style.set(TextStyle::Italic, false);
        return;
    case kNotUnderlined:
        style.set(TextStyle::Underline, false);
        return;
    case kNotReversed:
        style.set(TextStyle::Reverse, false);
        return;
    case kDefaultForeground:
        style.foreground = TextStyle::kViewColour;
        return;
    case kDefaultBackground:
        style.background = TextStyle::kViewColour;
        return;
    case kExtendedForeground:
    case kExtendedBackground: {
        TextStyle::Colour& colour = value == kExtendedForeground ? style.foreground : style.background;
        if (next > subFrom) {
            extendedColour(parameters, subFrom, next, true, colour);
        } else {
            next += extendedColourLength(parameters, code);
            extendedColour(parameters, code + 1, next, false, colour);
        }
        return;
    }
    default:
        break;
    }
    if (value >= kForeground && value < kForeground + kColours)
        style.foreground = ansiPaletteColour(value - kForeground);
    else if (value >= kBackground && value < kBackground + kColours)
        style.background = ansiPaletteColour(value - kBackground);
    else if (value >= kBrightForeground && value < kBrightForeground + kColours)
        style.foreground = ansiPaletteColour(kColours + value - kBrightForeground);
    else if (value >= kBrightBackground && value < kBrightBackground + kColours)
        style.background = ansiPaletteColour(kColours + value - kBrightBackground);
}

} // namespace

void AnsiFilter::write(const std::uint8_t* bytes, int count, Sink& sink)
{
    int i = 0;
    while (i < count)
        i += step(bytes + i, count - i, sink);
}

void AnsiFilter::flush(Sink& sink)
{
    release(heldCount, sink);
}

void AnsiFilter::reset()
{
    state = State::Ground;
    heldCount = 0;
    current = TextStyle();
}

int AnsiFilter::step(const std::uint8_t* bytes, int count, Sink& sink)
{
    const std::uint8_t byte = bytes[0];
    switch (state) {
    case State::Ground: {
        if (byte == kEscape) {
            state = State::Escape;
            hold(byte, sink);
            return 1;
        }
        // Text comes in long runs between sequences: hand each on whole.
        const void* escape = std::memchr(bytes, kEscape, std::size_t(count));
        const int plain = escape ? int(static_cast<const std::uint8_t*>(escape) - bytes) : count;
        sink.shown(bytes, plain);
        return plain;
    }
    case State::Escape:
        if (heldCount == 1 && byte == kControlIntroducer) {
            state = State::Control;
            controlHasIntermediates = false;
            hold(byte, sink);
            return 1;
        }
        if (heldCount == 1 && startsString(byte)) {
            state = State::String;
            stringEndsAtBell = byte == kOperatingSystemCommand;
            hold(byte, sink);
            return 1;
        }
        if (isIntermediate(byte)) {
            hold(byte, sink);
            return 1;
        }
        if (endsEscape(byte)) {
            finish();
            return 1;
        }
        break;
    case State::Control:
        if (isParameter(byte) && !controlHasIntermediates) {
            hold(byte, sink);
            return 1;
        }
        if (isIntermediate(byte)) {
            controlHasIntermediates = true;
            hold(byte, sink);
            return 1;
        }
        if (endsControl(byte)) {
            if (byte == kSelectGraphicRendition && !controlHasIntermediates)
                applySelectGraphicRendition(sink);
            finish();
            return 1;
        }
        break;
    case State::String:
        if (byte == kBell && stringEndsAtBell) {
            finish();
            return 1;
        }
        // An ESC as the last byte the bound allows could not be followed by its backslash.
        if (byte == kEscape && heldCount + 1 < kMaxSequence) {
            state = State::StringEscape;
            hold(byte, sink);
            return 1;
        }
        if (isStringText(byte)) {
            hold(byte, sink);
            return 1;
        }
        break;
    case State::StringEscape:
        if (byte == kStringTerminatorFinal) {
            finish();
            return 1;
        }
        // The ESC starts a sequence of its own: the string before it is shown, and the byte after
        // the ESC is read again in that new sequence.
        release(heldCount - 1, sink);
        state = State::Escape;
        hold(kEscape, sink);
        return 0;
    }
    // The byte breaks the sequence: show the sequence and read the byte again from the ground.
    release(heldCount, sink);
    return 0;
}

void AnsiFilter::hold(std::uint8_t byte, Sink& sink)
{
    held[std::size_t(heldCount++)] = byte;
    // Full without its final byte: it can no longer end within the bound.
    if (heldCount == kMaxSequence)
        release(heldCount, sink);
}

void AnsiFilter::finish()
{
    state = State::Ground;
    heldCount = 0;
}

void AnsiFilter::release(int count, Sink& sink)
{
    state = State::Ground;
    heldCount = 0;
    if (count > 0)
        sink.shown(held.data(), count);
}

void AnsiFilter::applySelectGraphicRendition(Sink& sink)
{
    // The parameters follow "ESC [".
    constexpr int kIntroducerLength = 2;
    Parameters parameters;
    if (!readParameters(held.data() + kIntroducerLength, heldCount - kIntroducerLength, parameters))
        return;
    TextStyle style = current;
    for (int code = 0; code < parameters.count;) {
        int next = code + 1;
        while (next < parameters.count && parameters.underPrevious[std::size_t(next)])
            ++next;
        applyCode(parameters, code, code + 1, next, style);
        code = next;
    }
    if (style != current) {
        current = style;
        sink.styled(current);
    }
}
