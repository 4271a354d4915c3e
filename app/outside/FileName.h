// SPDX-License-Identifier: MIT
#ifndef FILENAME_H
#define FILENAME_H

#include <QByteArray>
#include <QString>

// A file name as the system knows it: its bytes, which need not be valid UTF-8. A QString cannot
// carry such a name (each byte that is no UTF-8 becomes U+FFFD), so a name from the command line or
// a dialog is opened by its bytes, and shown through OutsideText.
class FileName {
public:
    FileName() = default;
    // A name as the program was given it in argv.
    static FileName fromArgument(const char* argument);
    // A name a dialog gave, or one typed. A dialog lists a name that is no UTF-8 with U+FFFD in
    // it; each such part of the path is looked up again among the bytes of its folder's entries,
    // and taken when exactly one entry reads that way.
    static FileName fromText(const QString& path);

    const QByteArray& bytes() const { return bytes_; }
    bool isEmpty() const { return bytes_.isEmpty(); }
    // For messages and status panels: escaped, every byte told apart.
    QString shown() const;

private:
    explicit FileName(QByteArray bytes) : bytes_(std::move(bytes)) {}
    QByteArray bytes_;
};

#endif
