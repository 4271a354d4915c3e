// SPDX-License-Identifier: MIT
#include "ShareListener.h"

#include "NativeFileName.h"

#include <QSocketNotifier>
#include <QTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

constexpr int kBacklog = 32;
constexpr std::chrono::milliseconds kRetryAfterShortage{100};

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

sockaddr_un unixAddress(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return address;
}

// Whether a program listens on the socket file: connecting is the only way to tell.
bool someoneListens(const QByteArray& path)
{
    const FileDescriptor probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = unixAddress(path);
    return probe && ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

} // namespace

ShareListener::ShareListener(QObject* parent) : QObject(parent) {}

ShareListener::~ShareListener()
{
    removeSocketFile();
}

bool ShareListener::listen(const ShareAddress& address)
{
    const bool listening = address.kind() == ShareAddress::Kind::Unix
                               ? listenUnix(NativeFileName::encode(address.path()))
                               : listenTcp(address.port());
    if (!listening)
        return false;
    notifier = new QSocketNotifier(socket.get(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ShareListener::acceptWaiting);
    return true;
}

bool ShareListener::listenUnix(const QByteArray& path)
{
    struct stat existing {};
    if (::lstat(path.constData(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode))
            return fail(tr("The file exists and is not a socket; it is left as it is."));
        if (someoneListens(path))
            return fail(tr("Another program listens on this socket."));
        // A socket left behind by a program that ended without removing it.
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            return fail(systemReason(errno));
    } else if (errno != ENOENT) {
        return fail(systemReason(errno));
    }
    socket.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket)
        return fail(systemReason(errno));
    // Linux gives the socket file the mode of the unbound socket, less the umask; set before bind,
    // no one else ever sees it with a wider mode, whatever the umask.
    if (::fchmod(socket.get(), S_IRUSR | S_IWUSR) != 0)
        return fail(systemReason(errno));
    const sockaddr_un address = unixAddress(path);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail(systemReason(errno));
    struct stat made {};
    if (::lstat(path.constData(), &made) != 0)
        return fail(systemReason(errno));
    socketFile = path;
    socketDevice = made.st_dev;
    socketInode = made.st_ino;
    // Nobody can connect before listen(), so a mode the system widened is narrowed in time.
    if ((made.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0)
        return fail(systemReason(errno));
    if (::listen(socket.get(), kBacklog) != 0)
        return fail(systemReason(errno));
    return true;
}

bool ShareListener::listenTcp(quint16 port)
{
    socket.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket)
        return fail(systemReason(errno));
    // A share stopped and started again takes its port back while old connections wait out TIME_WAIT.
    const int reuse = 1;
    ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.get(), kBacklog) != 0)
        return fail(systemReason(errno));
    return true;
}

bool ShareListener::fail(const QString& why)
{
    error = why;
    socket.reset();
    removeSocketFile();
    return false;
}

void ShareListener::acceptWaiting()
{
    for (;;) {
        const int descriptor = ::accept4(socket.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            // EAGAIN: none left; a connection that went before it was taken is simply skipped.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors the connection stays waiting and the socket stays readable: look
            // again a little later instead of spinning on it.
            if (errno == EMFILE || errno == ENFILE) {
                notifier->setEnabled(false);
                QTimer::singleShot(kRetryAfterShortage, notifier, [n = notifier] { n->setEnabled(true); });
            }
            return;
        }
        emit accepted(descriptor);
    }
}

void ShareListener::removeSocketFile()
{
    if (socketFile.isEmpty())
        return;
    struct stat now {};
    if (::lstat(socketFile.constData(), &now) == 0 && S_ISSOCK(now.st_mode) && now.st_dev == socketDevice &&
        now.st_ino == socketInode)
        ::unlink(socketFile.constData());
    socketFile.clear();
}
