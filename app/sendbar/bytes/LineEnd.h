// SPDX-License-Identifier: MIT
#ifndef LINEEND_H
#define LINEEND_H

#include <QByteArray>
#include <QStringList>

// What the send bar puts after a text line: the entries of its "Line End" list, in list order.
class LineEnd {
public:
    enum Kind { None, Cr, Lf, CrLf };
    static constexpr Kind kStartKind = Cr;

    // The list's entries, indexed by Kind; also the settings file's values.
    static QStringList names();
    static QByteArray bytes(Kind kind);
};

#endif
