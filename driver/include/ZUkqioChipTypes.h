// SPDX-License-Identifier: MIT
#ifndef ZUKQIOCHIPTYPES_H
#define ZUKQIOCHIPTYPES_H

#include "ZUkqio.h"

#include <cstdint>

// What the library's users and the library itself know of each chip type: its code in the device
// list, how many channels one chip has, and its model name.
struct ZuChipType {
    std::uint32_t code;
    std::uint32_t channels;
    const char* model;
};

inline constexpr ZuChipType kZuChipTypes[] = {
    {ZU_TYPE_QL1000, 1, "QL-1000"}, {ZU_TYPE_QL1100, 1, "QL-1100"}, {ZU_TYPE_QL2400, 2, "QL-2400"},
    {ZU_TYPE_QL1500, 1, "QL-1500"}, {ZU_TYPE_QL2600, 2, "QL-2600"}, {ZU_TYPE_QL4700, 4, "QL-4700"},
    {ZU_TYPE_QL1800, 1, "QL-1800"}, {ZU_TYPE_QN1000, 1, "QN-1000"},
};

// A code that no chip type has counts as one channel named "UNKNOWN".
inline constexpr ZuChipType kZuUnknownChipType{0xFFFFFFFF, 1, "UNKNOWN"};

constexpr const ZuChipType& zuChipType(std::uint32_t code)
{
    for (const ZuChipType& type : kZuChipTypes) {
        if (type.code == code)
            return type;
    }
    return kZuUnknownChipType;
}

#endif
