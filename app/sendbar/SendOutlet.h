// SPDX-License-Identifier: MIT
#ifndef SENDOUTLET_H
#define SENDOUTLET_H

#include <QByteArray>
#include <cstdint>

// Where the send bar's bytes go: behind everything offered before them, typed keys and pastes
// included. A repeating macro asks whether its last bytes have left the queue before it offers
// more, so a device that does not read never makes the queue grow.
class SendOutlet {
public:
    // Names the end of an offer in the stream of all bytes offered.
    using Ticket = std::uint64_t;

    virtual ~SendOutlet() = default;
    virtual Ticket offer(const QByteArray& bytes) = 0;
    // True while any byte of that offer still waits in the queue.
    virtual bool isWaiting(Ticket ticket) const = 0;
};

#endif
