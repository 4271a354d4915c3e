// SPDX-License-Identifier: MIT
// A port the user named (ZUKQIO_PORTS or ZU_AddPorts): a tty path or a network URL, and its place
// among the names, which fixes its serial number and location id.
#ifndef NAMEDPORT_H
#define NAMEDPORT_H

#include "ZUkqio.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

struct NamedPort {
    std::string name;
    uint32_t place = 0;
};

// The record of a named port, one chip each. Its location id and serial number follow its place,
// so they stay put while the names do; named ports sit between the simulated chips and the USB
// ports in the location ids. The description is the name, or its end behind "..." when too long.
inline ZU_DEVICE_INFO namedPortRecord(const NamedPort& port, uint32_t type, const std::string& name)
{
    constexpr uint32_t kFirstLocation = 0x1001;
    constexpr std::size_t kRoom = sizeof(ZU_DEVICE_INFO::description) - 1;
    const std::string elision = "...";
    ZU_DEVICE_INFO info{};
    info.type = type;
    info.locationId = kFirstLocation + (port.place << 4);
    std::snprintf(info.serialNumber, sizeof info.serialNumber, "PORT%02u", unsigned(port.place + 1));
    const std::string description =
        name.size() <= kRoom ? name : elision + name.substr(name.size() - (kRoom - elision.size()));
    std::memcpy(info.description, description.c_str(), description.size() + 1);
    return info;
}

#endif
