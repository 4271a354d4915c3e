// SPDX-License-Identifier: MIT
// The chips named in ZUKQIO_SIMULATE. A chip keeps its state for as long as it stays named; an
// unplugged one is left out of the list until it comes back, then listed afresh.
#ifndef SIMULATOR_H
#define SIMULATOR_H

#include "ListedDevice.h"
#include "SimulatedChip.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class Simulator {
public:
    // Appends the channels of every present chip, in the variable's order.
    void collect(std::vector<ListedDevice>& out);

private:
    using Key = std::pair<SimulatedChip::Kind, unsigned>;

    std::mutex mutex_;
    std::map<Key, std::shared_ptr<SimulatedChip>> chips_;
};

#endif
