// SPDX-License-Identifier: MIT
#ifndef ADDEDPORTS_H
#define ADDEDPORTS_H

#include "Uart.h"

#include <QString>
#include <QStringList>

// The ports added in this run, by "Add Port..." or a settings file: each name once, in the order
// added. The driver library lists them from then on; the settings file keeps them.
class AddedPorts {
public:
    // Adds the comma-separated names to the library's list through channel, all or none, and
    // keeps those that are new here. The library alone judges a name.
    ZU_STATUS add(CUart& channel, const QString& names);
    // The names comma-separated, as the settings file holds them.
    QString text() const { return names_.join(QLatin1Char(',')); }
    // What to tell the user when add refused names with status.
    static QString refusal(const QString& names, ZU_STATUS status);

private:
    QStringList names_;
};

#endif
