// SPDX-License-Identifier: MIT
// The serial ports of the device list: the tty paths the user named, each a single-channel device,
// then the USB serial ports found in sysfs.
#ifndef SERIALPORTSOURCE_H
#define SERIALPORTSOURCE_H

#include "ListedDevice.h"
#include "NamedPort.h"
#include "UsbSerialDiscovery.h"

#include <filesystem>
#include <vector>

class SerialPortSource {
public:
    explicit SerialPortSource(std::filesystem::path sysfsRoot = "/sys",
                              std::filesystem::path deviceDirectory = "/dev");

    // Appends the named paths present now, then the USB ports, keeping descriptions apart from those
    // already in out. A named path that leads to a port USB discovery lists is left to its USB
    // entry, which knows its chip.
    void collect(std::vector<ListedDevice>& out, const std::vector<NamedPort>& paths) const;

private:
    UsbSerialDiscovery usb_;
};

#endif
