// SPDX-License-Identifier: MIT
#include "ShareServer.h"

#include "ShareClient.h"
#include "ShareListener.h"

#include <sys/socket.h>
#include <unistd.h>

ShareServer::ShareServer(QObject* parent) : QObject(parent) {}

ShareServer::~ShareServer()
{
    stop();
}

bool ShareServer::start(const ShareAddress& address)
{
    stop();
    auto* opened = new ShareListener(this);
    if (!opened->listen(address)) {
        error = opened->errorString();
        delete opened;
        return false;
    }
    error.clear();
    listener = opened;
    shared = address;
    connect(listener, &ShareListener::accepted, this, &ShareServer::take);
    return true;
}

void ShareServer::stop()
{
    if (!listener)
        return;
    // Each closed() takes its client off the list.
    while (!clients.isEmpty())
        clients.constFirst()->close();
    delete std::exchange(listener, nullptr);
    shared.reset();
}

std::optional<ShareAddress> ShareServer::address() const
{
    return shared;
}

void ShareServer::deliver(const char* bytes, qsizetype count)
{
    if (count <= 0)
        return;
    // A client dropped on the way leaves the list while it is walked.
    const QList<ShareClient*> receivers = clients;
    for (ShareClient* client : receivers)
        client->send(bytes, count);
}

void ShareServer::setReading(bool on)
{
    reading = on;
    for (ShareClient* client : std::as_const(clients))
        client->setReading(on);
}

QByteArray ShareServer::refusal()
{
    return "Quarn Terminal: refused, this share has its " + QByteArray::number(kMaxClients) +
           " clients already.\r\n";
}

void ShareServer::take(int descriptor)
{
    if (clients.size() >= kMaxClients) {
        const QByteArray line = refusal();
        // A new socket's buffer is empty and takes the short line whole.
        static_cast<void>(::send(descriptor, line.constData(), static_cast<std::size_t>(line.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT));
        ::close(descriptor);
        return;
    }
    auto* client = new ShareClient(descriptor, this);
    client->setReading(reading);
    clients.append(client);
    connect(client, &ShareClient::received, this, &ShareServer::clientBytes);
    connect(client, &ShareClient::closed, this, [this, client] { drop(client); });
    emit clientCountChanged(clientCount());
}

void ShareServer::drop(ShareClient* client)
{
    clients.removeOne(client);
    // Closed from inside its own notifier's signal, so it goes once that has returned.
    client->deleteLater();
    emit clientCountChanged(clientCount());
}
