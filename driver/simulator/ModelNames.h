#ifndef MODELNAMES_H
#define MODELNAMES_H

#include <cstdint>

// Our model name for a chip type code, or "UNKNOWN".
const char* modelName(uint32_t type);

#endif
