// SPDX-License-Identifier: MIT
#ifndef SHARELISTENER_H
#define SHARELISTENER_H

#include "FileDescriptor.h"
#include "ShareAddress.h"

#include <QObject>
#include <QString>
#include <sys/types.h>

class QSocketNotifier;

// The listening socket of a share. A unix socket file is made for the user alone (mode 0600) and
// removed again when the listener goes, as long as it is still the one made here. Qt's local
// server is not used: it sets the mode only after the socket listens, and it removes whatever file
// has the name (by a name it cannot always spell back into the same bytes).
class ShareListener : public QObject {
    Q_OBJECT
public:
    explicit ShareListener(QObject* parent = nullptr);
    ~ShareListener() override;

    // False with errorString() set when the address cannot be taken. An existing file at a unix
    // path is replaced only when it is a socket nobody listens on any more.
    bool listen(const ShareAddress& address);
    QString errorString() const { return error; }

signals:
    // A new connection, non-blocking and closed on exec; the receiver owns it.
    void accepted(int descriptor);

private:
    bool listenUnix(const QByteArray& path);
    bool listenTcp(quint16 port);
    bool fail(const QString& why);
    void acceptWaiting();
    void removeSocketFile();

    FileDescriptor socket;
    QSocketNotifier* notifier = nullptr;
    QString error;
    // The socket file made here, known by its inode so that a file put in its place is left alone.
    QByteArray socketFile;
    dev_t socketDevice = 0;
    ino_t socketInode = 0;
};

#endif
