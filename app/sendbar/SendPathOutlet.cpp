// SPDX-License-Identifier: MIT
#include "SendPathOutlet.h"

#include "SendPath.h"

// Passes offers and ticket queries on to the send path, which must outlive this object because
// only a reference is held.
SendPathOutlet::SendPathOutlet(SendPath& path, Echo echo) : path(path), echo(std::move(echo)) {}

SendOutlet::Ticket SendPathOutlet::offer(const QByteArray& bytes)
{
    echo(bytes);
    return path.offer(bytes);
}

bool SendPathOutlet::isWaiting(Ticket ticket) const
{
    return path.isQueued(ticket);
}
