// SPDX-License-Identifier: MIT
#include "OutsideFile.h"

#include "NativeFileName.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Linux's memory devices: null, zero, full, random and their kin.
constexpr unsigned kMemoryDevicesMajor = 1;

// Why a file of this kind is not taken; empty when it is.
QString refusal(const struct stat& status, bool writing)
{
    if (S_ISREG(status.st_mode))
        return QString();
    if (writing && S_ISCHR(status.st_mode) && major(status.st_rdev) == kMemoryDevicesMajor)
        return QString();
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("It is a folder, not a file.");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("It is a named pipe (FIFO), not a regular file.");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("It is a socket, not a regular file.");
    return QStringLiteral("It is a device, not a regular file.");
}

} // namespace

bool OutsideFile::openWithoutWaiting(const QString& name, OpenMode mode)
{
    close();
    this->name = name;
    const QByteArray bytes = NativeFileName::encode(name);
    const bool writing = mode.testFlag(QIODevice::WriteOnly);
    // Looked at before it is opened: opening a terminal alone can change its lines.
    struct stat status {};
    if (::stat(bytes.constData(), &status) == 0) {
        if (const QString why = refusal(status, writing); !why.isEmpty()) {
            setErrorString(why);
            return false;
        }
    } else if (!writing || errno != ENOENT) {
        setErrorString(qt_error_string(errno));
        return false;
    }
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (writing)
        flags |= (mode.testFlag(QIODevice::ReadOnly) ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    else
        flags |= O_RDONLY;
    int descriptor = -1;
    do
        descriptor = ::open(bytes.constData(), flags, 0666);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        setErrorString(qt_error_string(errno));
        return false;
    }
    // The name may have been pointed elsewhere since it was looked at.
    QString why;
    if (::fstat(descriptor, &status) != 0)
        why = qt_error_string(errno);
    else
        why = refusal(status, writing);
    if (why.isEmpty() && ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
        why = qt_error_string(errno);
    if (why.isEmpty() && QFile::open(descriptor, mode & ~QIODevice::Truncate, AutoCloseHandle))
        return true;
    ::close(descriptor);
    setErrorString(why.isEmpty() ? errorString() : why);
    return false;
}
