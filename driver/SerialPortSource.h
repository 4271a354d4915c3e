// The serial ports of the device list: the tty paths named in ZUKQIO_PORTS, each a single-channel
// device, then the USB serial ports found in sysfs.
#ifndef SERIALPORTSOURCE_H
#define SERIALPORTSOURCE_H

#include "ListedDevice.h"
#include "UsbSerialDiscovery.h"

#include <vector>

class SerialPortSource {
public:
    // Appends the ports present now, keeping descriptions apart from those already in out.
    void collect(std::vector<ListedDevice>& out) const;

private:
    UsbSerialDiscovery usb_{"/sys", "/dev"};
};

#endif
