// SPDX-License-Identifier: MIT
#include "SafeFileName.h"

namespace {

// Turns a name sent by the far end into one free to create. make() has clean() replace unwanted
// bytes and dots, with utf8Length() judging each character, then sets the extension apart,
// shortens the rest with cut() and asks taken() about each candidate until one is free. Nothing is
// kept between calls.
constexpr char kReplacement = '_';
// A longer tail after the last dot is no extension to keep apart.
constexpr std::size_t kMaxExtension = 32;

// The length of the well-formed UTF-8 character at text[at], or 0.
std::size_t utf8Length(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned code = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, minimum = 0x80, code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, minimum = 0x800, code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return 0;
        code = code << 6 | (byte(at + i) & 0x3f);
    }
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    const bool c1Control = code >= 0x80 && code <= 0x9f;
    // Refuses what the lead byte alone lets through: e0 80 af decodes to 0x2f, below the minimum
    // of 0x800, so an overlong slash counts as broken.
    return code < minimum || code > 0x10ffff || surrogate || c1Control ? 0 : length;
}

} // namespace

std::string SafeFileName::clean(std::string_view sent)
{
    std::string name;
    for (std::size_t at = 0; at < sent.size();) {
        const std::size_t length = utf8Length(sent, at);
        const unsigned char c = static_cast<unsigned char>(sent[at]);
        if (length == 0 || c < 0x20 || c == 0x7f || c == '/' || c == '\\') {
            name += kReplacement;
            ++at;
        } else {
            name.append(sent.substr(at, length));
            at += length;
        }
    }
    // Every dot of a run of two or more, so no ".." is left, and a leading one, so nothing is hidden.
    const std::string before = name;
    for (std::size_t at = 0; at < name.size(); ++at) {
        // Looked up in the untouched copy: in "a..b" the second dot must still see the first,
        // which is already "_" in name.
        const bool dotBefore = at > 0 && before[at - 1] == '.';
        const bool dotAfter = at + 1 < before.size() && before[at + 1] == '.';
        if (before[at] == '.' && (at == 0 || dotBefore || dotAfter))
            name[at] = kReplacement;
    }
    return name;
}

std::string SafeFileName::cut(std::string name, std::size_t bytes)
{
    if (name.size() <= bytes)
        return name;
    // Never in the middle of a character.
    while (bytes > 0 && (static_cast<unsigned char>(name[bytes]) & 0xc0) == 0x80)
        --bytes;
    // With bytes 4, "abc" and a two-byte character end as "abc": name[4] is a continuation byte,
    // name[3] a lead.
    name.resize(bytes);
    return name;
}

std::string SafeFileName::make(std::string_view sent, const std::function<bool(const std::string&)>& taken,
                               std::string& problem)
{
    const std::string name = clean(sent);
    if (name.empty()) {
        problem = "it is empty";
        return {};
    }
    // A cut, and a copy's number, go before the extension.
    const std::size_t dot = name.rfind('.');
    // The limit counts the dot too. Only the last dot matters, so "a.tar.gz" becomes "a.tar
    // (2).gz".
    const bool hasExtension = dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxExtension;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    const std::string stem = name.substr(0, name.size() - extension.size());
    std::string candidate = cut(stem, kMaxBytes - extension.size()) + extension;
    for (unsigned copy = 2; taken(candidate); ++copy) {
        // copy is one past the number in candidate: at 1000, " (999)" has just been found taken.
        if (copy > kMaxCopies) {
            problem = "\"" + cut(stem, kMaxBytes - extension.size()) + extension +
                      "\" and its numbered copies up to \"" + candidate + "\" are all taken";
            return {};
        }
        const std::string number = " (" + std::to_string(copy) + ")";
        // Cut from the stem afresh, so numbers never pile up. Number and extension take at most 6
        // and 32 bytes, so the subtraction cannot wrap.
        candidate = cut(stem, kMaxBytes - number.size() - extension.size()) + number + extension;
    }
    return candidate;
}
