// SPDX-License-Identifier: MIT
#include "OutsideText.h"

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
        if (isControl(c) && !(keepLineBreaks && c == u'\n'))
            appendEscape(shown, c);
        else
            shown += unit;
    }
    return shown;
}

bool isContinuation(QByteArrayView bytes, qsizetype at, uchar low = 0x80, uchar high = 0xBF)
{
    if (at >= bytes.size())
        return false;
    const auto byte = uchar(bytes[at]);
    return byte >= low && byte <= high;
}

// The length of the valid UTF-8 sequence at bytes[at], or 0: no overlong forms, no surrogates,
// nothing past U+10FFFF.
qsizetype sequenceLength(QByteArrayView bytes, qsizetype at)
{
    const auto lead = uchar(bytes[at]);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return isContinuation(bytes, at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        const uchar high = lead == 0xED ? 0x9F : 0xBF;
        return isContinuation(bytes, at + 1, low, high) && isContinuation(bytes, at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
        return isContinuation(bytes, at + 1, low, high) && isContinuation(bytes, at + 2) &&
                       isContinuation(bytes, at + 3)
                   ? 4
                   : 0;
    }
    return 0;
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
    QString text;
    qsizetype runStart = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (const qsizetype length = sequenceLength(bytes, at); length > 0) {
            at += length;
            continue;
        }
        text += shown(QString::fromUtf8(bytes.sliced(runStart, at - runStart)));
        text += QStringLiteral("\\x%1").arg(uint(uchar(bytes[at])), 2, 16, QLatin1Char('0'));
        runStart = ++at;
    }
    return text + shown(QString::fromUtf8(bytes.sliced(runStart)));
}
