// SPDX-License-Identifier: MIT
#include "FieldBytes.h"

namespace {

// -1 for anything but a hex digit.
int hexValue(QChar c)
{
    // A digit's index in this string is its value, so "F" and "f" both give 15; indexOf() itself
    // gives the -1 for a character not found.
    return int(QLatin1String("0123456789abcdef").indexOf(c, 0, Qt::CaseInsensitive));
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Positions count from 1, as a user reads the field.
QString at(qsizetype index)
{
    return QString::number(index + 1);
}

// The whole character at index, both halves of a surrogate pair included.
QString characterAt(const QString& text, qsizetype index)
{
    // The size test stands before the second at(), so a high surrogate that ends the text is not
    // read past.
    const bool pair =
        text.at(index).isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate();
    return text.mid(index, pair ? 2 : 1);
}

QString notHexDigit(const QString& text, qsizetype index)
{
    return QStringLiteral("\"%1\" at %2 is not a hex digit.").arg(characterAt(text, index), at(index));
}

} // namespace

FieldBytes FieldBytes::fromText(const QString& text, bool hex)
{
    return hex ? fromHex(text) : fromEscapedText(text);
}

// Starts from a fresh result, so bytes decoded before the bad character are dropped and never
// handed out.
FieldBytes FieldBytes::failure(const QString& problem)
{
    FieldBytes result;
    result.problem = problem;
    return result;
}

// Copies runs of plain characters in one piece and translates each escape between them: for a\x41b
// the first flush gives "a", the escape the byte 0x41 and the last flush "b".
FieldBytes FieldBytes::fromEscapedText(const QString& text)
{
    FieldBytes result;
    qsizetype plainStart = 0;
    // Appends the plain run from plainStart up to end. Converting it as a whole keeps surrogate
    // pairs together, which encoding one QChar at a time would break.
    const auto flushPlain = [&](qsizetype end) {
        result.data += QStringView(text).mid(plainStart, end - plainStart).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\\')
            continue;
        flushPlain(i);
        if (i + 1 == text.size())
            return failure(QStringLiteral("The escape \"\\\" at %1 is not finished.").arg(at(i)));
        switch (text.at(i + 1).unicode()) {
        case u'r':
            result.data += '\r';
            break;
        case u'n':
            result.data += '\n';
            break;
        case u't':
            result.data += '\t';
            break;
        case u'e':
            result.data += '\x1b';
            break;
        case u'\\':
            result.data += '\\';
            break;
        case u'x': {
            // Both digits are checked before either is used. The loop starts at size() at the
            // latest, so testing for equality stops it before at() reads past the end.
            for (qsizetype digit = i + 2; digit < i + 4; ++digit) {
                if (digit == text.size())
                    return failure(QStringLiteral("The escape \"%1\" at %2 is not finished: \\x takes two "
                                                  "hex digits.")
                                       .arg(text.mid(i), at(i)));
                if (hexValue(text.at(digit)) < 0)
                    return failure(notHexDigit(text, digit));
            }
            result.data += char(hexValue(text.at(i + 2)) * 16 + hexValue(text.at(i + 3)));
            // Skips the two digits; the step after the switch skips the letter and the loop's own
            // the backslash. With \x41 at 0, i goes 2, 3, 4 and plain text resumes at 4.
            i += 2;
            break;
        }
        default:
            return failure(QStringLiteral("\"\\%1\" at %2 is not an escape; the escapes are \\r \\n \\t \\e "
                                          "\\xHH and \\\\.")
                               .arg(characterAt(text, i + 1), at(i)));
        }
        ++i;
        plainStart = i + 1;
    }
    flushPlain(text.size());
    return result;
}

// Takes digits in pairs, with blanks allowed between bytes but not inside one: "0D0A" and "0D 0A"
// give the same two bytes, "0 D" fails at position 1.
FieldBytes FieldBytes::fromHex(const QString& text)
{
    FieldBytes result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isBlank(text.at(i)))
            continue;
        if (hexValue(text.at(i)) < 0)
            return failure(notHexDigit(text, i));
        // Comes before the digit test below so that a blank after a lone digit is reported as an
        // unfinished byte, not as a bad digit.
        if (i + 1 == text.size() || isBlank(text.at(i + 1)))
            return failure(
                QStringLiteral("The byte \"%1\" at %2 is not finished: a byte takes two hex digits.")
                    .arg(text.at(i))
                    .arg(at(i)));
        if (hexValue(text.at(i + 1)) < 0)
            return failure(notHexDigit(text, i + 1));
        result.data += char(hexValue(text.at(i)) * 16 + hexValue(text.at(i + 1)));
        ++i;
    }
    return result;
}
