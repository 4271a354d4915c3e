// SPDX-License-Identifier: MIT
#include "DeviceList.h"

#include "PortAddress.h"

#include <algorithm>
#include <cstring>

namespace {

// Gathers devices from the simulator, the serial ports and the network ports, and keeps one such
// listing as a snapshot under a mutex. A refresh replaces the snapshot that the count and copy
// calls read. Opening does not use it but scans again, so a device that has gone since the last
// refresh is not found, and one that arrived since can be opened.
bool sameText(const char* wanted, const char* field, std::size_t size)
{
    // The wanted text must end inside the field's size, so an overlong key matches nothing instead
    // of matching on its first bytes: 16 characters against a 16-byte serial field give 16 < 16,
    // which is false.
    return strnlen(wanted, size) < size && std::strncmp(wanted, field, size) == 0;
}

} // namespace

std::vector<ListedDevice> DeviceList::scan()
{
    std::vector<ListedDevice> devices;
    simulator_.collect(devices);
    std::vector<NamedPort> paths;
    std::vector<NamedPort> urls;
    for (NamedPort& port : portNames_.current())
        (PortAddress::parse(port.name) ? urls : paths).push_back(std::move(port));
    serialPorts_.collect(devices, paths);
    networkPorts_.collect(devices, urls);
    return devices;
}

uint32_t DeviceList::refresh()
{
    // Scan before locking, so a slow scan never holds up readers of the old snapshot.
    std::vector<ListedDevice> devices = scan();
    std::lock_guard lock(mutex_);
    snapshot_ = std::move(devices);
    return static_cast<uint32_t>(snapshot_.size());
}

uint32_t DeviceList::count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<uint32_t>(snapshot_.size());
}

uint32_t DeviceList::copy(ZU_DEVICE_INFO* list, uint32_t room) const
{
    std::lock_guard lock(mutex_);
    // Room for 3 with 5 devices listed copies the first 3.
    const uint32_t n = std::min(room, static_cast<uint32_t>(snapshot_.size()));
    for (uint32_t i = 0; i < n; ++i)
        list[i] = snapshot_[i].info;
    return n;
}

ZU_STATUS DeviceList::open(const void* key, uint32_t openBy, std::shared_ptr<Channel>& channel)
{
    const auto wanted = static_cast<const char*>(key);
    const auto matches = [&](const ZU_DEVICE_INFO& info) {
        switch (openBy) {
        case ZU_OPEN_BY_SERIAL_NUMBER:
            return sameText(wanted, info.serialNumber, kSerialSize);
        case ZU_OPEN_BY_DESCRIPTION:
            return sameText(wanted, info.description, kDescriptionSize);
        default:
            // The location id travels in the pointer's value.
            return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)) == info.locationId;
        }
    };
    const std::vector<ListedDevice> devices = scan();
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [&](const ListedDevice& device) { return matches(device.info); });
    // For a serial number or location the first match in scan order wins.
    if (found == devices.end())
        return ZU_DEVICE_NOT_FOUND;
    // A name that two sources happen to share names neither: the first might not be the one meant.
    if (openBy == ZU_OPEN_BY_DESCRIPTION &&
        std::any_of(std::next(found), devices.end(),
                    [&](const ListedDevice& device) { return matches(device.info); }))
        return ZU_DEVICE_NOT_FOUND;
    return found->open(channel);
}
