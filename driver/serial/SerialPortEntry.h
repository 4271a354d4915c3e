// SPDX-License-Identifier: MIT
// A serial port found for the device list: its record and the tty path that opens it.
#ifndef SERIALPORTENTRY_H
#define SERIALPORTENTRY_H

#include "ZUkqio.h"

#include <string>

struct SerialPortEntry {
    ZU_DEVICE_INFO info{};
    std::string path;
};

#endif
