// SPDX-License-Identifier: MIT
#include "Macro.h"

#include "FieldBytes.h"

// Checks the name, then the period, then the bytes, and returns only the first problem found.
QString Macro::problem() const
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("A macro has no name.");
    const QString called = QStringLiteral("Macro \"%1\": ").arg(name);
    // Zero skips the range check, so 0 and 10 ms pass while 5 ms is refused.
    if (period != std::chrono::milliseconds::zero() && (period < kMinPeriod || period > kMaxPeriod))
        return called + QStringLiteral("the repeat period %1 ms is neither 0 nor between %2 and %3 ms.")
                            .arg(period.count())
                            .arg(kMinPeriod.count())
                            .arg(kMaxPeriod.count());
    const FieldBytes bytes = FieldBytes::fromText(text, hex);
    if (!bytes.isValid())
        return called + bytes.error();
    // Text can be well formed and still give no bytes, as an empty one does.
    if (bytes.bytes().isEmpty())
        return called + QStringLiteral("it sends nothing.");
    return {};
}
