// SPDX-License-Identifier: MIT
#ifndef SENDPATHOUTLET_H
#define SENDPATHOUTLET_H

#include "SendOutlet.h"

#include <functional>

class SendPath;

// The send bar's outlet on the program's send path: each offer is echoed first (the echo decides
// whether "Local Echo" is on), then queued behind what was typed or pasted before.
class SendPathOutlet : public SendOutlet {
public:
    using Echo = std::function<void(const QByteArray&)>;

    SendPathOutlet(SendPath& path, Echo echo);

    Ticket offer(const QByteArray& bytes) override;
    bool isWaiting(Ticket ticket) const override;

private:
    SendPath& path;
    const Echo echo;
};

#endif
