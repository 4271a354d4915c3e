// SPDX-License-Identifier: MIT
#ifndef INTEGERCONVERSIONERROR_H
#define INTEGERCONVERSIONERROR_H

#include <QString>
#include <cstdint>
#include <stdexcept>

// A text that should have been a whole number; what() is the message the user sees.
class IntegerConversionError : public std::runtime_error {
public:
    explicit IntegerConversionError(const QString& text);

    // Reads a signed 32-bit decimal number, throwing IntegerConversionError for anything else
    // (the empty text and out-of-range numbers included).
    static std::int32_t toInt32(const QString& text);
};

#endif
