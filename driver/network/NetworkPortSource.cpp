// SPDX-License-Identifier: MIT
#include "NetworkPortSource.h"

#include "NetworkPortChannel.h"
#include "PortAddress.h"

#include <set>
#include <string>

// Turns user-given names into device entries, skipping those that do not parse; each entry's
// callback opens the channel later.
void NetworkPortSource::collect(std::vector<ListedDevice>& out, const std::vector<NamedPort>& names) const
{
    std::set<std::string> seen;
    for (const NamedPort& name : names) {
        const std::optional<PortAddress> address = PortAddress::parse(name.name);
        if (!address || !seen.insert(address->url).second)
            continue;
        out.push_back({namedPortRecord(name, ZU_TYPE_QN1000, address->url),
                       [address = *address](std::shared_ptr<Channel>& channel) {
                           return NetworkPortChannel::open(address, channel);
                       }});
    }
}
