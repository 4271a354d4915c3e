// SPDX-License-Identifier: MIT
#include "ReceivedText.h"

#include <QString>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
// Split works in blocks of this many bytes at most, so its scratch stays on the stack.
constexpr int kSplitChunk = 4096;
constexpr int kHexLength = 3;

// Bytes 0x80 to 0xFF show as the Windows-1252 character of that code, which is what a terminal on
// Windows showed for them; the codes that would show nothing (the five unassigned ones, the
// no-break space and the soft hyphen) show as U+FFFD, so every byte stays one visible column.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

QString textOf(std::uint8_t byte)
{
    if (byte == kLineFeed || byte == kCarriageReturn)
        return {};
    if (byte < 0x20)
        return QStringLiteral("^") + QChar(byte + 0x40);
    if (byte < 0x80)
        return QString(QChar(byte));
    if (byte < 0xA0)
        return QString(QChar(kWindows1252High[byte - 0x80]));
    if (byte == 0xA0 || byte == 0xAD)
        return QString(QChar(0xFFFD));
    return QString(QChar(byte));
}

// The texts of every byte, made once. The units are padded to a fixed size so a byte's units go
// out in one store whatever their length.
struct ByteTexts {
    std::array<QString, 256> text;
    std::array<QString, 256> hex;
    std::array<std::array<QChar, 2>, 256> textUnits{};
    std::array<std::array<QChar, 4>, 256> hexUnits{};
    std::array<std::uint8_t, 256> textLength{};

    ByteTexts()
    {
        for (int byte = 0; byte < 256; ++byte) {
            text[byte] = textOf(static_cast<std::uint8_t>(byte));
            hex[byte] = QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0'));
            std::copy(text[byte].cbegin(), text[byte].cend(), textUnits[byte].begin());
            std::copy(hex[byte].cbegin(), hex[byte].cend(), hexUnits[byte].begin());
            textLength[byte] = static_cast<std::uint8_t>(text[byte].size());
        }
    }
};

const ByteTexts& byteTexts()
{
    static const ByteTexts texts;
    return texts;
}

void splitChunk(const std::uint8_t* bytes, int size, bool useCrLf,
                const std::function<void(const ReceivedText::Run&)>& take)
{
    const ByteTexts& texts = byteTexts();
    // One unit more than the hex needs: the padding of the last byte's units lands there.
    QVarLengthArray<QChar, 2 * kSplitChunk> textRun(2 * size);
    QVarLengthArray<QChar, kHexLength * kSplitChunk + 1> hexRun(kHexLength * size + 1);
    const QChar* textFrom = textRun.constData();
    const QChar* hexFrom = hexRun.constData();
    QChar* textTo = textRun.data();
    QChar* hexTo = hexRun.data();
    int runStart = 0;
    const auto flush = [&](int end, bool endsLine) {
        take({QStringView(textFrom, textTo), QStringView(hexFrom, hexTo), endsLine, bytes + runStart,
              end - runStart});
        hexFrom = hexTo;
        textFrom = textTo;
        runStart = end;
    };
    for (int i = 0; i < size; ++i) {
        const std::uint8_t byte = bytes[i];
        std::memcpy(hexTo, texts.hexUnits[byte].data(), sizeof(texts.hexUnits[byte]));
        hexTo += kHexLength;
        if (byte <= kCarriageReturn && ReceivedText::EndsLine(byte, useCrLf)) {
            flush(i + 1, true);
            continue;
        }
        // Copying both units and advancing by the text's length keeps the loop free of branches.
        std::memcpy(textTo, texts.textUnits[byte].data(), sizeof(texts.textUnits[byte]));
        textTo += texts.textLength[byte];
    }
    if (runStart < size)
        flush(size, false);
}

} // namespace

namespace ReceivedText {

bool EndsLine(std::uint8_t byte, bool useCrLf)
{
    return byte == kLineFeed || (byte == kCarriageReturn && !useCrLf);
}

QStringView Text(std::uint8_t byte)
{
    return byteTexts().text[byte];
}

QStringView Hex(std::uint8_t byte)
{
    return byteTexts().hex[byte];
}

void Split(const std::uint8_t* bytes, int count, bool useCrLf, const std::function<void(const Run&)>& take)
{
    for (int from = 0; from < count; from += kSplitChunk) {
        const int size = std::min(kSplitChunk, count - from);
        splitChunk(bytes + from, size, useCrLf, take);
    }
}

} // namespace ReceivedText
