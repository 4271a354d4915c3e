// SPDX-License-Identifier: MIT
// The network ports of the device list: each URL the user named, a single-channel device whose
// description is the URL. Listing touches no network; only opening connects.
#ifndef NETWORKPORTSOURCE_H
#define NETWORKPORTSOURCE_H

#include "ListedDevice.h"
#include "NamedPort.h"

#include <vector>

class NetworkPortSource {
public:
    // Appends the ports of the names that are valid URLs, a port named twice once.
    void collect(std::vector<ListedDevice>& out, const std::vector<NamedPort>& names) const;
};

#endif
