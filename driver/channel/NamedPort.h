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
// ports in the location ids. The description is the name; one too long keeps its start and its
// end around "..." and is numbered by its place, since two long names may differ only in the part
// left out, and a number that followed the list's order would pass to another port when one
// before it went.
inline ZU_DEVICE_INFO namedPortRecord(const NamedPort& port, uint32_t type, const std::string& name)
{
    constexpr uint32_t kFirstLocation = 0x1001;
    constexpr std::size_t kRoom = sizeof(ZU_DEVICE_INFO::description) - 1;
    constexpr std::size_t kStart = 20;
    ZU_DEVICE_INFO info{};
    info.type = type;
    info.locationId = kFirstLocation + (port.place << 4);
    std::snprintf(info.serialNumber, sizeof info.serialNumber, "PORT%02u", unsigned(port.place + 1));
    std::string description = name;
    if (name.size() > kRoom) {
        const std::string number = " #" + std::to_string(port.place + 1);
        const std::size_t end = kRoom - kStart - 3 - number.size();
        description = name.substr(0, kStart) + "..." + name.substr(name.size() - end) + number;
    }
    std::memcpy(info.description, description.c_str(), description.size() + 1);
    return info;
}

#endif
