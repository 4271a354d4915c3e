// SPDX-License-Identifier: MIT
#ifndef MACRO_H
#define MACRO_H

#include <QString>
#include <chrono>

// One of the send bar's macros: a button that sends its text (escapes or hex, as the line field
// takes them), once or every period until pressed again.
struct Macro {
    static constexpr int kMaxCount = 12;
    static constexpr std::chrono::milliseconds kMinPeriod{10};
    static constexpr std::chrono::milliseconds kMaxPeriod{3'600'000};

    QString name;
    QString text;
    bool hex = false;
    // Zero sends once.
    std::chrono::milliseconds period{0};

    // Why the macro cannot be used, naming it; empty when it can.
    QString problem() const;

    bool operator==(const Macro& other) const
    {
        return name == other.name && text == other.text && hex == other.hex && period == other.period;
    }
};

#endif
