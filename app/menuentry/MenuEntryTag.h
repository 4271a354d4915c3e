// SPDX-License-Identifier: MIT
#ifndef MENUENTRYTAG_H
#define MENUENTRYTAG_H

#include <QVariant>
#include <cstdint>

// What an application-menu entry connects to, as its data carries it: a device index, with a flag
// above the index bits when only the terminal channel opens.
struct MenuEntryTag {
    std::uint32_t index = 0;
    bool terminalOnly = false;

    QVariant encode() const;
    static MenuEntryTag decode(const QVariant& data);
};

#endif
