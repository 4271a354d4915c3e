// SPDX-License-Identifier: MIT
#ifndef DRIVERLISTING_H
#define DRIVERLISTING_H

#include "ZUkqio.h"

#include <vector>

// The driver library's current device list, through its two list calls.
inline std::vector<ZU_DEVICE_INFO> enumerate()
{
    uint32_t count = 0;
    ZU_CreateDeviceInfoList(&count);
    std::vector<ZU_DEVICE_INFO> list(count);
    if (count > 0)
        ZU_GetDeviceInfoList(list.data(), &count);
    list.resize(count);
    return list;
}

#endif
