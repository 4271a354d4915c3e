// SPDX-License-Identifier: MIT
#include "PortNames.h"

#include "PortAddress.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

// The non-blank names of a comma-separated list, blanks around them dropped.
std::vector<std::string> split(const char* list)
{
    std::vector<std::string> names;
    // A null list, such as an unset variable, gives no names.
    std::istringstream items(list ? list : "");
    for (std::string name; std::getline(items, name, ',');) {
        // " /dev/ttyS0 ,," gives one name: first is 1 and the last non-blank is 10, so 10
        // characters are taken.
        const auto first = name.find_first_not_of(" \t");
        if (first != std::string::npos)
            names.push_back(name.substr(first, name.find_last_not_of(" \t") - first + 1));
    }
    return names;
}

bool isPath(const std::string& name)
{
    // front needs a non-empty name, which split guarantees.
    return name.front() == '/' &&
           std::none_of(name.begin(), name.end(), [](unsigned char c) { return std::iscntrl(c) != 0; });
}

} // namespace

std::vector<NamedPort> PortNames::current() const
{
    std::vector<NamedPort> ports;
    std::vector<std::string> fromVariable = split(std::getenv("ZUKQIO_PORTS"));
    // The cap keeps variable names below place 64, where the added ones begin: of 70 names the
    // first 64 stay.
    fromVariable.resize(std::min(fromVariable.size(), kMaxNames));
    for (std::size_t i = 0; i < fromVariable.size(); ++i)
        ports.push_back({fromVariable[i], uint32_t(i)});
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < added_.size(); ++i)
        ports.push_back({added_[i], uint32_t(kMaxNames + i)});
    return ports;
}

ZU_STATUS PortNames::add(const char* names)
{
    const std::vector<std::string> wanted = split(names);
    // The whole list is checked before a name is stored, so a bad one adds nothing.
    for (const std::string& name : wanted) {
        if (!isPath(name) && !PortAddress::parse(name))
            return ZU_INVALID_PARAMETER;
    }
    std::lock_guard lock(mutex_);
    // Works on a copy, so added_ is untouched if the limit is exceeded. Names already added are
    // skipped and do not count towards it: with 64 held, a repeat still succeeds.
    std::vector<std::string> added = added_;
    for (const std::string& name : wanted) {
        if (std::find(added.begin(), added.end(), name) == added.end())
            added.push_back(name);
    }
    if (added.size() > kMaxNames)
        return ZU_INSUFFICIENT_RESOURCES;
    added_ = std::move(added);
    return ZU_OK;
}
