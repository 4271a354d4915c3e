// SPDX-License-Identifier: MIT
#include "SerialPortSource.h"

#include "SerialPortChannel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace {

constexpr uint32_t kNamedPortType = ZU_TYPE_QL1500;
// Named ports sit between the simulated chips and the USB ports in the location ids, one chip each,
// numbered by their place in the variable so an id stays put while the variable does.
constexpr uint32_t kNamedPortLocation = 0x1001;
constexpr unsigned kMaxNamedPorts = 64;
constexpr std::size_t kDescriptionRoom = sizeof(ZU_DEVICE_INFO::description) - 1;
const std::string kElision = "...";

std::vector<std::string> namedPaths()
{
    std::vector<std::string> paths;
    const char* variable = std::getenv("ZUKQIO_PORTS");
    std::istringstream names(variable ? variable : "");
    for (std::string name; std::getline(names, name, ',') && paths.size() < kMaxNamedPorts;) {
        const auto first = name.find_first_not_of(" \t");
        if (first != std::string::npos)
            paths.push_back(name.substr(first, name.find_last_not_of(" \t") - first + 1));
    }
    return paths;
}

// The path itself, or its end when it is too long for the record.
std::string describe(const std::string& path)
{
    if (path.size() <= kDescriptionRoom)
        return path;
    return kElision + path.substr(path.size() - (kDescriptionRoom - kElision.size()));
}

// The path with every symbolic link followed, so two names of one port compare equal.
std::string resolved(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

ListedDevice listed(const SerialPortEntry& entry)
{
    return {entry.info, [path = entry.path](std::shared_ptr<Channel>& channel) {
                return SerialPortChannel::open(path, channel);
            }};
}

} // namespace

SerialPortSource::SerialPortSource(std::filesystem::path sysfsRoot, std::filesystem::path deviceDirectory)
    : usb_(std::move(sysfsRoot), std::move(deviceDirectory))
{
}

void SerialPortSource::collect(std::vector<ListedDevice>& out) const
{
    const std::vector<std::string> paths = namedPaths();
    std::vector<SerialPortEntry> named;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::error_code error;
        // A path that is not there is a port unplugged; naming one twice lists it once.
        if (!std::filesystem::exists(paths[i], error) || !seen.insert(resolved(paths[i])).second)
            continue;
        SerialPortEntry entry;
        entry.info.type = kNamedPortType;
        entry.info.locationId = kNamedPortLocation + (uint32_t(i) << 4);
        std::snprintf(entry.info.serialNumber, sizeof entry.info.serialNumber, "PORT%02u", unsigned(i + 1));
        const std::string description = describe(paths[i]);
        std::memcpy(entry.info.description, description.c_str(), description.size() + 1);
        entry.path = paths[i];
        named.push_back(entry);
    }

    std::vector<ZU_DEVICE_INFO> listedBefore;
    for (const ListedDevice& device : out)
        listedBefore.push_back(device.info);
    for (const SerialPortEntry& entry : named)
        listedBefore.push_back(entry.info);
    const std::vector<SerialPortEntry> usb = usb_.discover(listedBefore);
    std::set<std::string> onUsb;
    for (const SerialPortEntry& entry : usb)
        onUsb.insert(resolved(entry.path));

    for (const SerialPortEntry& entry : named) {
        if (onUsb.count(resolved(entry.path)) == 0)
            out.push_back(listed(entry));
    }
    for (const SerialPortEntry& entry : usb)
        out.push_back(listed(entry));
}
