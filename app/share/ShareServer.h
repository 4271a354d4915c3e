// SPDX-License-Identifier: MIT
#ifndef SHARESERVER_H
#define SHARESERVER_H

#include "ShareAddress.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class ShareClient;
class ShareListener;

// Offers the connection on a local socket: every block the device sends goes to every client as
// it was read, and what a client sends comes out of clientBytes() for the send path. Everything
// runs on the thread the server lives on and never blocks it: a client that stops reading is
// dropped once its queue is full, the other clients and the caller go on.
class ShareServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxClients = 16;

    explicit ShareServer(QObject* parent = nullptr);
    ~ShareServer() override;

    // Stops a share still running first. False with errorString() when the address cannot be taken.
    bool start(const ShareAddress& address);
    // Closes the socket and every client.
    void stop();
    bool isSharing() const { return listener != nullptr; }
    // The address being shared.
    std::optional<ShareAddress> address() const;
    int clientCount() const { return static_cast<int>(clients.size()); }
    QString errorString() const { return error; }

    // Bytes the device sent, for every client.
    void deliver(const char* bytes, qsizetype count);
    // Whether clients' bytes are read, new clients' too; on at start.
    void setReading(bool on);

    // The line a client gets when all places are taken, before it is closed.
    static QByteArray refusal();

signals:
    void clientBytes(const QByteArray& bytes);
    void clientCountChanged(int count);

private:
    void take(int descriptor);
    void drop(ShareClient* client);

    ShareListener* listener = nullptr;
    std::optional<ShareAddress> shared;
    QList<ShareClient*> clients;
    QString error;
    bool reading = true;
};

#endif
