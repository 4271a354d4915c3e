#include "Formquarn.h"

#include "FormquarnUi.h"
#include "TerminalView.h"

#include <array>

namespace {

constexpr int kMaxRows = 1000;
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

// The texts of every byte, made once: rendering a byte then copies two shared strings.
struct ByteTexts {
    std::array<QString, 256> text;
    std::array<QString, 256> hex;

    ByteTexts()
    {
        for (int byte = 0; byte < 256; ++byte) {
            text[byte] = textOf(static_cast<std::uint8_t>(byte));
            hex[byte] = QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0'));
        }
    }
};

const ByteTexts& byteTexts()
{
    static const ByteTexts texts;
    return texts;
}

} // namespace

void TForm1::AppendByte(std::uint8_t byte)
{
    // The hex entry goes first so a line end's entry stays on the row it ends.
    ui->memoHex->insertAtCaret(byteTexts().hex[byte]);
    if (byte == kLineFeed || (byte == kCarriageReturn && !useCrLf)) {
        ui->memoText->newLine();
        ui->memoHex->newLine();
        return;
    }
    const QString& text = byteTexts().text[byte];
    if (!text.isEmpty())
        ui->memoText->insertAtCaret(text);
}

void TForm1::DisplayReceived(const std::uint8_t* bytes, std::int32_t count)
{
    RenderBytes(bytes, count);
}

void TForm1::DisplayEcho(std::uint8_t byte)
{
    RenderBytes(&byte, 1);
}

void TForm1::RenderBytes(const std::uint8_t* bytes, std::int32_t count)
{
    TerminalView& text = *ui->memoText;
    TerminalView& hex = *ui->memoHex;
    text.caretToEnd();
    hex.caretToEnd();
    text.beginUpdate();
    hex.beginUpdate();
    for (std::int32_t i = 0; i < count; ++i)
        AppendByte(bytes[i]);
    // The hex view is trimmed first; each view keeps its own history length.
    if (hex.rowCount() > kMaxRows)
        hex.deleteFirstRows(hex.rowCount() - kMaxRows);
    if (text.rowCount() > kMaxRows)
        text.deleteFirstRows(text.rowCount() - kMaxRows);
    text.endUpdate();
    hex.endUpdate();
    text.caretToEnd();
    hex.caretToEnd();
}
