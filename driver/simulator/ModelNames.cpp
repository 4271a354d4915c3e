/*
 * Turns a chip type code into its model name with one switch; the result is a string literal,
 * which callers must not free.
 */
#include "ModelNames.h"

#include "ZUkqio.h"

const char* modelName(uint32_t type)
{
    switch (type) {
    case ZU_TYPE_QL1000:
        return "QL-1000";
    case ZU_TYPE_QL1100:
        return "QL-1100";
    case ZU_TYPE_QL2400:
        return "QL-2400";
    case ZU_TYPE_QL1500:
        return "QL-1500";
    case ZU_TYPE_QL2600:
        return "QL-2600";
    case ZU_TYPE_QL4700:
        return "QL-4700";
    case ZU_TYPE_QL1800:
        return "QL-1800";
    default:
        return "UNKNOWN";
    }
}
