// SPDX-License-Identifier: MIT
#ifndef UNIXSIGNALNOTIFIER_H
#define UNIXSIGNALNOTIFIER_H

#include "FileDescriptor.h"

#include <QList>
#include <QObject>
#include <csignal>

class QSocketNotifier;

// Catches Unix signals and reports each one as raised() on the thread the notifier lives on. The
// handler only writes the signal's number into a socket pair; everything else happens when the
// event loop reads it. One notifier at a time per signal; the handlers it replaced come back when
// it goes.
class UnixSignalNotifier : public QObject {
    Q_OBJECT
public:
    // False from isWatching() when the socket pair or a handler could not be set up, or another
    // notifier watches one of the signals already; it then watches none.
    UnixSignalNotifier(const QList<int>& signalNumbers, QObject* parent = nullptr);
    ~UnixSignalNotifier() override;

    bool isWatching() const { return watching; }

signals:
    void raised(int signalNumber);

private:
    static void handle(int signalNumber);
    void readRaised();
    void restoreHandlers();

    FileDescriptor readEnd;
    FileDescriptor writeEnd;
    QSocketNotifier* notifier = nullptr;
    QList<std::pair<int, struct sigaction>> replaced;
    bool watching = false;
};

#endif
