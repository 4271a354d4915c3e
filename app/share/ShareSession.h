// SPDX-License-Identifier: MIT
#ifndef SHARESESSION_H
#define SHARESESSION_H

#include "ReceiveTap.h"
#include "ShareServer.h"

#include <QObject>
#include <QPointer>
#include <QString>

class SendPath;
class TerminalRenderer;
class TOutThread;

// The share as the window runs it: each received block goes raw to the clients before any view
// sees it, and a client's bytes go to the device through the send path, behind what was typed
// before, echoed in the views only while local echo is on; while bytes wait for the device, the
// clients' sockets hold what they send next. While no device is connected the
// clients stay, get nothing, and what they send is dropped: it was meant for no device.
class ShareSession : public QObject, public ReceiveTap {
    Q_OBJECT
public:
    // All four outlive the session; worker and localEcho are read at each client's bytes.
    ShareSession(SendPath& sendPath, const QPointer<TOutThread>& worker, TerminalRenderer& render,
                 const int& localEcho);
    ~ShareSession() override;

    // Shares on address ("unix:PATH" or "tcp:PORT"); false with errorString() when it is no
    // address or cannot be taken.
    bool start(const QString& address);
    void stop();
    bool isSharing() const { return server.isSharing(); }
    QString errorString() const { return error; }
    // "Shared: N clients" while sharing, else empty.
    QString statusText() const;
    // The address shared, as start() took it; empty while not sharing.
    QString addressText() const;
    int clientCount() const { return server.clientCount(); }

    void received(const ReceivedBlock& block) override;

signals:
    // Sharing started or stopped, or the number of clients changed.
    void changed();

private:
    void clientSent(const QByteArray& bytes);

    ShareServer server;
    SendPath& sendPath;
    const QPointer<TOutThread>& worker;
    TerminalRenderer& render;
    const int& localEcho;
    QString error;
};

#endif
