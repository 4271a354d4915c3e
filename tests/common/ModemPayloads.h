// SPDX-License-Identifier: MIT
// The files the transfer tests send: bytes that look random but are the same for the same size,
// and what XMODEM delivers of them.
#ifndef MODEMPAYLOADS_H
#define MODEMPAYLOADS_H

#include "ModemBlock.h"

#include <QByteArray>
#include <QRandomGenerator>

inline QByteArray randomBytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator{quint32(size)};
    for (char& c : data)
        c = char(generator.generate());
    return data;
}

// The data padded to whole 128-byte blocks: XMODEM cannot tell padding from data.
inline QByteArray padded(QByteArray data)
{
    data.append((128 - data.size() % 128) % 128, char(ModemBlock::kPadding));
    return data;
}

#endif
