// SPDX-License-Identifier: MIT
#include "Simulator.h"

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

namespace {

// The match is exact and case-sensitive; a name without a kind is skipped by namedKinds.
std::optional<SimulatedChip::Kind> kindNamed(const std::string& name)
{
    if (name == "board")
        return SimulatedChip::Kind::Board;
    if (name == "dual")
        return SimulatedChip::Kind::Dual;
    if (name == "single")
        return SimulatedChip::Kind::Single;
    return std::nullopt;
}

std::vector<SimulatedChip::Kind> namedKinds()
{
    std::vector<SimulatedChip::Kind> kinds;
    // Read on every collect, so a changed value takes effect at the next listing.
    const char* variable = std::getenv("ZUKQIO_SIMULATE");
    std::istringstream names(variable ? variable : "");
    for (std::string name; std::getline(names, name, ',');) {
        // Blanks around a name are cut and empty entries skipped: " board ,,dual" gives a board
        // and a dual.
        const auto first = name.find_first_not_of(" \t");
        const auto last = name.find_last_not_of(" \t");
        if (first == std::string::npos)
            continue;
        if (const auto kind = kindNamed(name.substr(first, last - first + 1)))
            kinds.push_back(*kind);
    }
    return kinds;
}

} // namespace

void Simulator::collect(std::vector<ListedDevice>& out)
{
    std::lock_guard lock(mutex_);
    std::map<Key, std::shared_ptr<SimulatedChip>> named;
    std::map<SimulatedChip::Kind, unsigned> numbers;
    for (const SimulatedChip::Kind kind : namedKinds()) {
        // Numbers start at 1 for each kind: "board,dual,board" gives board 1, dual 1 and board 2.
        const Key key{kind, ++numbers[kind]};
        if (key.second > SimulatedChip::kMaxPerKind)
            continue;
        auto found = chips_.find(key);
        std::shared_ptr<SimulatedChip> chip = found == chips_.end() ? nullptr : found->second;
        // Kept under its key but not listed, so no new chip takes its place before its time is up.
        if (chip && chip->gone()) {
            named[key] = chip;
            continue;
        }
        // A lost chip never recovers, so a new one takes over the key. Channels opened on the old
        // one keep it alive and go on failing.
        if (!chip || chip->lost())
            chip = std::make_shared<SimulatedChip>(key.first, key.second);
        named[key] = chip;
        for (std::size_t i = 0; i < chip->channelCount(); ++i) {
            // The entry owns the chip, so it can still be opened after a later collect has dropped
            // it; open() then reports the loss.
            out.push_back({chip->record(i), [chip, i](std::shared_ptr<Channel>& channel) {
                               const ZU_STATUS status = chip->channel(i).open();
                               // The handed-out pointer refers to the channel but shares ownership
                               // of the chip, which therefore outlives every open handle.
                               if (status == ZU_OK)
                                   channel = std::shared_ptr<Channel>(chip, &chip->channel(i));
                               return status;
                           }});
        }
    }
    // A chip no longer named is unplugged for good.
    for (auto& [key, chip] : chips_) {
        // Must run before chips_ is replaced, while the dropped chips can still be found.
        if (!named.count(key))
            chip->unplug(std::chrono::seconds(0));
    }
    chips_ = std::move(named);
}
