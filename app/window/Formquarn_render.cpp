// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FormquarnUi.h"
#include "HoldQueue.h"
#include "Quarnthread.h"
#include "TerminalView.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;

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

// The texts of every byte, made once: rendering a byte then copies two shared strings, and
// rendering a block copies their units into one piece per line. The units are padded to a fixed
// size so a byte's units go out in one store whatever their length.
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

} // namespace

bool TForm1::EndsLine(std::uint8_t byte) const
{
    return byte == kLineFeed || (byte == kCarriageReturn && !useCrLf);
}

void TForm1::AppendByte(std::uint8_t byte)
{
    // The hex entry goes first so a line end's entry stays on the row it ends.
    ui->memoHex->insertAtCaret(byteTexts().hex[byte]);
    if (EndsLine(byte)) {
        ui->memoText->newLine();
        ui->memoHex->newLine();
        return;
    }
    const QString& text = byteTexts().text[byte];
    if (!text.isEmpty())
        ui->memoText->insertAtCaret(text);
}

void TForm1::AppendBytes(const std::uint8_t* bytes, std::int32_t count)
{
    // The views get each line's piece in one insertion; a line end's hex entry joins the piece of
    // the line it ends, as it does byte by byte.
    const ByteTexts& texts = byteTexts();
    const int size = std::max(0, count);
    constexpr int kHexLength = 3;
    // One unit more than the hex needs: the padding of the last byte's units lands there.
    QVarLengthArray<QChar, 2 * kTransferBufferSize> textRun(2 * size);
    QVarLengthArray<QChar, kHexLength * kTransferBufferSize + 1> hexRun(kHexLength * size + 1);
    const QChar* textFrom = textRun.constData();
    const QChar* hexFrom = hexRun.constData();
    QChar* textTo = textRun.data();
    QChar* hexTo = hexRun.data();
    const auto flush = [&] {
        ui->memoHex->append(QStringView(hexFrom, hexTo));
        ui->memoText->append(QStringView(textFrom, textTo));
        hexFrom = hexTo;
        textFrom = textTo;
    };
    for (int i = 0; i < size; ++i) {
        const std::uint8_t byte = bytes[i];
        std::memcpy(hexTo, texts.hexUnits[byte].data(), sizeof(texts.hexUnits[byte]));
        hexTo += kHexLength;
        if (byte <= kCarriageReturn && EndsLine(byte)) {
            flush();
            ui->memoText->newLine();
            ui->memoHex->newLine();
            continue;
        }
        // Copying both units and advancing by the text's length keeps the loop free of branches.
        std::memcpy(textTo, texts.textUnits[byte].data(), sizeof(texts.textUnits[byte]));
        textTo += texts.textLength[byte];
    }
    flush();
}

void TForm1::DisplayReceived(const std::uint8_t* bytes, std::int32_t count)
{
    if (holding) {
        holdQueue->pushBytes(bytes, count, std::chrono::system_clock::now());
        NoteHeld();
        return;
    }
    BeginRender();
    AppendBytes(bytes, count);
    EndRender();
}

void TForm1::DisplayEcho(std::uint8_t byte)
{
    if (holding) {
        holdQueue->pushBytes(&byte, 1, std::chrono::system_clock::now());
        NoteHeld();
        return;
    }
    BeginRender();
    AppendByte(byte);
    EndRender();
}

void TForm1::BeginRender()
{
    ui->memoText->caretToEnd();
    ui->memoHex->caretToEnd();
    ui->memoText->beginUpdate();
    ui->memoHex->beginUpdate();
}

void TForm1::EndRender()
{
    TerminalView& text = *ui->memoText;
    TerminalView& hex = *ui->memoHex;
    // The hex view is trimmed first; each view keeps its own history length.
    hex.trimToRowLimit();
    text.trimToRowLimit();
    text.endUpdate();
    hex.endUpdate();
    text.caretToEnd();
    hex.caretToEnd();
}
