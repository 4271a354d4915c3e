// SPDX-License-Identifier: MIT
#ifndef FIELDBYTES_H
#define FIELDBYTES_H

#include <QByteArray>
#include <QString>

// The bytes a send-bar field or a macro stands for. As text, the escapes \r \n \t \e \xHH and
// the doubled backslash give their bytes and every other character goes as UTF-8; as hex, pairs
// of hex digits with blanks between them at will.
class FieldBytes {
public:
    static FieldBytes fromText(const QString& text, bool hex);

    bool isValid() const { return problem.isEmpty(); }
    const QByteArray& bytes() const { return data; }
    // What is wrong, naming the first bad character or the escape left unfinished; empty when valid.
    const QString& error() const { return problem; }

private:
    static FieldBytes fromEscapedText(const QString& text);
    static FieldBytes fromHex(const QString& text);
    static FieldBytes failure(const QString& problem);

    QByteArray data;
    QString problem;
};

#endif
