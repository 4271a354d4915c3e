#include "ModelNames.h"

const char* modelName(uint32_t type)
{
    switch (type) {
    case 0:
        return "QL-1000";
    case 1:
        return "QL-1100";
    case 4:
        return "QL-2400";
    case 5:
        return "QL-1500";
    case 6:
        return "QL-2600";
    case 7:
        return "QL-4700";
    case 8:
        return "QL-1800";
    default:
        return "UNKNOWN";
    }
}
