// SPDX-License-Identifier: MIT
// A socat pseudo-terminal pair in a folder of its own: "ours" for the side under test, "theirs" for
// a far end (lrzsz, which runs in the folder, or the test itself). The test holds the far end open
// too: when lrzsz exits right after its last acknowledgement, socat would otherwise see the
// hang-up and drop that byte.
#ifndef PTYLINE_H
#define PTYLINE_H

#include "FileDescriptor.h"
#include "SocatPtyPair.h"
#include "SpawnedProcess.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

class PtyLine {
public:
    PtyLine();

    bool isValid() const { return bool(theirs_); }
    std::string ourPath() const { return path("ours"); }
    // The far end's side, for a test that plays the far end itself.
    int theirs() const { return theirs_.get(); }
    QString file(const char* name) const { return directory_.filePath(QLatin1String(name)); }
    bool write(const char* name, const QByteArray& data) const;
    bool startPeer(const std::vector<std::string>& arguments);

    // Debian names lrzsz's programs rx, rb, sx, sb; other builds prefix them with "l".
    static std::string lrzsz(const char* program);

    SpawnedProcess peer;

private:
    std::string path(const char* name) const
    {
        return directory_.filePath(QLatin1String(name)).toStdString();
    }

    QTemporaryDir directory_;
    SocatPtyPair pair_;
    FileDescriptor theirs_;
};

#endif
