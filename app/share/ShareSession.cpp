// SPDX-License-Identifier: MIT
#include "ShareSession.h"

#include "SendPath.h"
#include "TerminalRenderer.h"

#include <QSignalBlocker>

ShareSession::ShareSession(SendPath& sendPath, const QPointer<TOutThread>& worker, TerminalRenderer& render,
                           const int& localEcho)
    : sendPath(sendPath), worker(worker), render(render), localEcho(localEcho)
{
    connect(&server, &ShareServer::clientBytes, this, &ShareSession::clientSent);
    connect(&server, &ShareServer::clientCountChanged, this, &ShareSession::changed);
    connect(&sendPath, &SendPath::queueEmptied, &server, [this] { server.setReading(true); });
}

ShareSession::~ShareSession()
{
    // Whoever listens to changed() may be going too.
    const QSignalBlocker quiet(this);
    server.stop();
}

bool ShareSession::start(const QString& address)
{
    const std::optional<ShareAddress> parsed = ShareAddress::parse(address);
    if (!parsed) {
        error = tr("\"%1\" is neither unix:PATH nor tcp:PORT.").arg(address);
        return false;
    }
    if (!server.start(*parsed)) {
        error = tr("Cannot share on %1: %2").arg(address, server.errorString());
        return false;
    }
    error.clear();
    emit changed();
    return true;
}

void ShareSession::stop()
{
    if (!server.isSharing())
        return;
    server.stop();
    emit changed();
}

QString ShareSession::statusText() const
{
    if (!server.isSharing())
        return {};
    const int count = server.clientCount();
    return count == 1 ? tr("Shared: 1 client") : tr("Shared: %1 clients").arg(count);
}

QString ShareSession::addressText() const
{
    const std::optional<ShareAddress> address = server.address();
    return address ? address->text() : QString();
}

void ShareSession::received(const ReceivedBlock& block)
{
    server.deliver(reinterpret_cast<const char*>(block.bytes), block.count);
}

void ShareSession::clientSent(const QByteArray& bytes)
{
    if (worker.isNull())
        return;
    if (localEcho)
        render.echo(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::int32_t(bytes.size()));
    // The device takes no more for now: the clients wait, not the window's memory.
    if (sendPath.isQueued(sendPath.offer(bytes)))
        server.setReading(false);
}
