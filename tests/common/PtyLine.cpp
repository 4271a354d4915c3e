// SPDX-License-Identifier: MIT
#include "PtyLine.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>

// No spaces in the path, so it can stand in a list of port names.
PtyLine::PtyLine()
    : directory_(QDir::tempPath() + QStringLiteral("/quarn-line-XXXXXX")),
      pair_(path("ours"), path("theirs"))
{
    // The far end is opened only once the pair is up. Otherwise theirs_ stays empty, which is what
    // isValid() looks at, so a failed pair and a failed open both show there.
    if (pair_.isValid())
        theirs_.reset(::open(path("theirs").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
}

bool PtyLine::write(const char* name, const QByteArray& data) const
{
    QFile out(file(name));
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size();
}

bool PtyLine::startPeer(const std::vector<std::string>& arguments)
{
    return peer.start(arguments, path("theirs"), directory_.path().toStdString());
}

std::string PtyLine::lrzsz(const char* program)
{
    // For "rx" this gives "rx" if it is on the PATH, else "lrx", without checking that the latter
    // exists.
    return QStandardPaths::findExecutable(QLatin1String(program)).isEmpty() ? std::string("l") + program
                                                                            : std::string(program);
}
