// SPDX-License-Identifier: MIT
#include "LineEnd.h"

// Gives each line end its name and its bytes; names() must keep the order of Kind, whose values
// index the list.
QStringList LineEnd::names()
{
    return {QStringLiteral("None"), QStringLiteral("CR"), QStringLiteral("LF"), QStringLiteral("CR LF")};
}

QByteArray LineEnd::bytes(Kind kind)
{
    switch (kind) {
    case None:
        break;
    case Cr:
        return QByteArrayLiteral("\r");
    case Lf:
        return QByteArrayLiteral("\n");
    case CrLf:
        return QByteArrayLiteral("\r\n");
    }
    return {};
}
