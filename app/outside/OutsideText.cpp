// SPDX-License-Identifier: MIT
#include "OutsideText.h"

#include "NativeFileName.h"

namespace {

// Characters that move or reorder what follows them, or that are invisible lines of their own.
bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

void appendEscape(QString& to, char32_t c)
{
    // Bytes below 0x80 and code points above it are written apart, so that an escaped code point
    // never reads as a raw byte that was no UTF-8.
    if (c < 0x80)
        to += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    else
        to += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

QString escaped(QStringView text, bool keepLineBreaks)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        const char32_t c = unit.unicode();
        const bool paired = unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (paired) {
            shown += text.mid(i++, 2);
        } else if (NativeFileName::isEscapedByte(unit)) {
            // A byte of a file name that was no UTF-8, as NativeFileName keeps it.
            shown += QStringLiteral("\\x%1").arg(NativeFileName::escapedByte(unit), 2, 16, QLatin1Char('0'));
        } else if (isControl(c) && !(keepLineBreaks && c == u'\n')) {
            appendEscape(shown, c);
        } else {
            shown += unit;
        }
    }
    return shown;
}

} // namespace

QString OutsideText::shown(QStringView text)
{
    return escaped(text, false);
}

QString OutsideText::shownMessage(QStringView message)
{
    return escaped(message, true);
}

QString OutsideText::shownBytes(QByteArrayView bytes)
{
    return shown(NativeFileName::decode(bytes.toByteArray()));
}
