// SPDX-License-Identifier: MIT
#ifndef RECORDINGOUTLET_H
#define RECORDINGOUTLET_H

#include "SendOutlet.h"

#include <QByteArray>
#include <QList>

// An outlet whose far end reads only when told to: what is offered waits in the queue until
// readAll().
class RecordingOutlet : public SendOutlet {
public:
    Ticket offer(const QByteArray& bytes) override
    {
        offers.append(bytes);
        queued += bytes;
        offered += Ticket(bytes.size());
        return offered;
    }
    bool isWaiting(Ticket ticket) const override
    {
        ++asked;
        return taken < ticket;
    }
    void readAll()
    {
        taken = offered;
        queued.clear();
    }

    QList<QByteArray> offers;
    QByteArray queued;
    // How often a repeat asked whether its bytes went: one a turn.
    mutable int asked = 0;

private:
    Ticket offered = 0;
    Ticket taken = 0;
};

#endif
