// SPDX-License-Identifier: MIT
// The serial ports of the device list: the tty paths named in ZUKQIO_PORTS, each a single-channel
// device, then the USB serial ports found in sysfs.
#ifndef SERIALPORTSOURCE_H
#define SERIALPORTSOURCE_H

#include "ListedDevice.h"
#include "UsbSerialDiscovery.h"

#include <filesystem>
#include <vector>

class SerialPortSource {
public:
    explicit SerialPortSource(std::filesystem::path sysfsRoot = "/sys",
                              std::filesystem::path deviceDirectory = "/dev");

    // Appends the ports present now, keeping descriptions apart from those already in out. A named
    // path that leads to a port USB discovery lists is left to its USB entry, which knows its chip.
    void collect(std::vector<ListedDevice>& out) const;

private:
    UsbSerialDiscovery usb_;
};

#endif
