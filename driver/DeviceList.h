// SPDX-License-Identifier: MIT
// The library's device list: simulated chips first, then the serial ports, then the network ports,
// each chip's channels consecutive. ZU_CreateDeviceInfoList takes a snapshot that ZU_GetDeviceInfoList hands
// out; opening looks at the devices present at that moment.
#ifndef DEVICELIST_H
#define DEVICELIST_H

#include "ListedDevice.h"
#include "NetworkPortSource.h"
#include "PortNames.h"
#include "SerialPortSource.h"
#include "Simulator.h"

#include <memory>
#include <mutex>
#include <vector>

class DeviceList {
public:
    static constexpr std::size_t kDescriptionSize = sizeof(ZU_DEVICE_INFO::description);
    static constexpr std::size_t kSerialSize = sizeof(ZU_DEVICE_INFO::serialNumber);

    uint32_t refresh();
    uint32_t count() const;
    // Copies up to room records of the snapshot; returns how many.
    uint32_t copy(ZU_DEVICE_INFO* list, uint32_t room) const;
    ZU_STATUS open(const void* key, uint32_t openBy, std::shared_ptr<Channel>& channel);
    ZU_STATUS addPorts(const char* names) { return portNames_.add(names); }

private:
    std::vector<ListedDevice> scan();

    Simulator simulator_;
    PortNames portNames_;
    SerialPortSource serialPorts_;
    NetworkPortSource networkPorts_;
    mutable std::mutex mutex_;
    std::vector<ListedDevice> snapshot_;
};

#endif
