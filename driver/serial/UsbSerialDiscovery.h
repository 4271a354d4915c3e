// SPDX-License-Identifier: MIT
// Finds the USB serial ports in sysfs (class/tty/<name>/device, up to the USB interface and the USB
// device above it) and lists them chip by chip: the ports of one USB device consecutive, in
// interface order. Location ids come from the bus and the hub ports, so they stay the same while
// nothing is plugged in or out, and a device keeps its id when plugged back into the same port.
#ifndef USBSERIALDISCOVERY_H
#define USBSERIALDISCOVERY_H

#include "SerialPortEntry.h"

#include <filesystem>
#include <vector>

class UsbSerialDiscovery {
public:
    UsbSerialDiscovery(std::filesystem::path sysfsRoot, std::filesystem::path deviceDirectory);

    // Descriptions and serial numbers are kept apart from those of the records listed before.
    std::vector<SerialPortEntry> discover(const std::vector<ZU_DEVICE_INFO>& listedBefore) const;

private:
    std::filesystem::path sysfsRoot_;
    std::filesystem::path deviceDirectory_;
};

#endif
