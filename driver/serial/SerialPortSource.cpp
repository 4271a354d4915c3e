// SPDX-License-Identifier: MIT
#include "SerialPortSource.h"

#include "SerialPortChannel.h"

#include <filesystem>
#include <set>
#include <string>

namespace {

// Builds the serial part of the device list. The collect method gathers the named paths that
// exist, passes them to USB discovery along with the devices already listed, then appends the
// named ports USB did not find, followed by the USB ones. Nothing is opened here: each listed
// device carries a function that opens its path when called.
constexpr uint32_t kNamedPortType = ZU_TYPE_QL1500;

// The path with every symbolic link followed, so two names of one port compare equal.
std::string resolved(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

ListedDevice listed(const SerialPortEntry& entry)
{
    // The path is captured by value because the entry belongs to a vector local to collect, which
    // is gone once the list is returned.
    return {entry.info, [path = entry.path](std::shared_ptr<Channel>& channel) {
                return SerialPortChannel::open(path, channel);
            }};
}

} // namespace

SerialPortSource::SerialPortSource(std::filesystem::path sysfsRoot, std::filesystem::path deviceDirectory)
    : usb_(std::move(sysfsRoot), std::move(deviceDirectory))
{
}

void SerialPortSource::collect(std::vector<ListedDevice>& out, const std::vector<NamedPort>& paths) const
{
    std::vector<SerialPortEntry> named;
    std::set<std::string> seen;
    for (const NamedPort& path : paths) {
        std::error_code error;
        // A path that is not there is a port unplugged; naming one twice lists it once.
        if (!std::filesystem::exists(path.name, error) || !seen.insert(resolved(path.name)).second)
            continue;
        named.push_back({namedPortRecord(path, kNamedPortType, path.name), path.name});
    }

    std::vector<ZU_DEVICE_INFO> listedBefore;
    for (const ListedDevice& device : out)
        listedBefore.push_back(device.info);
    // Named ports must be added before discovery runs. Which of them USB also finds is known only
    // afterwards, so even those dropped below count as taken.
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
