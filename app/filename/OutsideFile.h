// SPDX-License-Identifier: MIT
#ifndef OUTSIDEFILE_H
#define OUTSIDEFILE_H

#include <QFile>
#include <QString>

// A file the user named (a dialog, the command line, a settings file), opened by the bytes of its
// name (NativeFileName) without ever waiting. Only a regular file is taken: a named pipe with no
// writer, a terminal, a socket would hold the window up in the open or at the first read, and a
// folder is no file. For writing, the memory devices (/dev/null, /dev/full and their kin) are taken
// too: they never wait. Anything else is refused before it is opened, and checked again once open.
class OutsideFile : public QFile {
    Q_OBJECT
public:
    OutsideFile() = default;

    // ReadOnly, or ReadWrite or WriteOnly with Truncate; false with errorString() saying why.
    bool openWithoutWaiting(const QString& name, OpenMode mode);
    // The name it was opened by, as given.
    QString fileName() const override { return name; }

private:
    QString name;
};

#endif
