// SPDX-License-Identifier: MIT
#include "IntegerConversionError.h"

#include "OutsideText.h"

namespace {

// Reads decimal text and turns a failed parse into an exception whose message quotes that text, so
// a caller gets either a number or a throw.
std::string conversionMessage(const QString& text)
{
    // The text may come from a settings file.
    return QStringLiteral("''%1'' is not a valid integer value")
        .arg(OutsideText::shown(text))
        .toLocal8Bit()
        .toStdString();
}

} // namespace

IntegerConversionError::IntegerConversionError(const QString& text)
    : std::runtime_error(conversionMessage(text))
{
}

std::int32_t IntegerConversionError::toInt32(const QString& text)
{
    bool ok = false;
    // Base 10 is fixed, so "010" reads as 10 and "0x10" fails.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw IntegerConversionError(text);
    return static_cast<std::int32_t>(value);
}
