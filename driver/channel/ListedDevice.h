// SPDX-License-Identifier: MIT
// One entry of the device list: its record and how to open it.
#ifndef LISTEDDEVICE_H
#define LISTEDDEVICE_H

#include "Channel.h"
#include "ZUkqio.h"

#include <functional>
#include <memory>

struct ListedDevice {
    ZU_DEVICE_INFO info{};
    std::function<ZU_STATUS(std::shared_ptr<Channel>& channel)> open;
};

#endif
