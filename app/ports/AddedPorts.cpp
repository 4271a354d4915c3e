// SPDX-License-Identifier: MIT
#include "AddedPorts.h"

#include "OutsideText.h"

// Sends the library only names that are new both to names_ and within this call: with "a" already
// kept, "a, b,,b" sends just "b". Names are compared exactly, after trimming.
ZU_STATUS AddedPorts::add(CUart& channel, const QString& names)
{
    QStringList fresh;
    for (const QString& name : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && !names_.contains(trimmed) && !fresh.contains(trimmed))
            fresh << trimmed;
    }
    // Nothing new counts as success, and the library is not called.
    if (fresh.isEmpty())
        return ZU_OK;
    const ZU_STATUS status = channel.AddPorts(fresh.join(QLatin1Char(',')).toLocal8Bit().constData());
    // Refused names are not kept, so the same text can be tried again later.
    if (status == ZU_OK)
        names_ << fresh;
    return status;
}

QString AddedPorts::refusal(const QString& names, ZU_STATUS status)
{
    // A name with control characters in it must not read as another, valid one.
    const QString shown = OutsideText::shown(names);
    // Only this status is answered with the accepted forms; any other is shown by its number.
    if (status == ZU_INVALID_PARAMETER)
        return QStringLiteral("Cannot add \"%1\": a port is a tty path such as /dev/ttyUSB0, "
                              "rfc2217://HOST:PORT or socket://HOST:PORT.")
            .arg(shown);
    return QStringLiteral("Cannot add \"%1\": the driver library answered with status %2.")
        .arg(shown)
        .arg(status);
}
