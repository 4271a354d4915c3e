// SPDX-License-Identifier: MIT
#ifndef NATIVEFILENAME_H
#define NATIVEFILENAME_H

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

// A file name as the system has it: bytes, which need not be UTF-8. Qt decodes names lossily (every
// byte outside a valid sequence becomes U+FFFD), so such a file could never be opened again. Here
// each such byte b becomes the lone surrogate U+DC00 + b instead, which valid UTF-8 never yields,
// and encoding gives the same bytes back.
class NativeFileName {
public:
    static QString decode(const QByteArray& bytes);
    // The bytes decode() was given; text that did not come from decode() is encoded as UTF-8.
    static QByteArray encode(const QString& name);

    // Whether unit is one such byte, and which.
    static bool isEscapedByte(QChar unit);
    static uint escapedByte(QChar unit);
    // A name as a file dialog gives it. Qt's dialogs list names lossily, so each part of the path
    // with U+FFFD in it is looked up again among its folder's entries, and the one entry that Qt
    // reads that way, if there is exactly one, is taken by its bytes.
    static QString fromDialog(const QString& chosen);

    // Opens file by the bytes of name (ReadOnly, or WriteOnly with or without Append; WriteOnly
    // creates the file). A name that is valid UTF-8 is opened by QFile itself and keeps its
    // fileName(); one that is not leaves fileName() empty.
    static bool open(QFile& file, const QString& name, QIODevice::OpenMode mode);
};

#endif
