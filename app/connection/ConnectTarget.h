// SPDX-License-Identifier: MIT
#ifndef CONNECTTARGET_H
#define CONNECTTARGET_H

#include <QList>
#include <QString>
#include <optional>

// What "--connect NAME" names in the device list, tried in this order: a description, a serial
// number, a tty path (the name and every listed path resolved through their links, so that a
// /dev/serial/by-id/ or by-path/ name finds its tty), a network URL (scheme and host in any case).
// Only a board's own description connects the board; anything else opens the channel alone.
class ConnectTarget {
public:
    struct Entry {
        QString description;
        QString serialNumber;
        // The first channel of a board.
        bool board = false;
    };
    struct Match {
        qsizetype index = 0;
        bool board = false;
    };

    static std::optional<Match> find(const QString& name, const QList<Entry>& entries);
    // What "Add Port..." is to be given when the list has no entry for name yet: a network URL, or
    // the tty a path leads to, as an absolute path; none for anything else.
    static std::optional<QString> portToAdd(const QString& name);

private:
    static bool isUrl(const QString& name);
    // The file name resolved through its links, as the system's bytes; empty when it does not exist.
    static QByteArray resolved(const QString& path);
};

#endif
