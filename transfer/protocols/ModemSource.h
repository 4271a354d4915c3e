// SPDX-License-Identifier: MIT
// Where a sending engine reads the file from; the host owns the file.
#ifndef MODEMSOURCE_H
#define MODEMSOURCE_H

#include <cstddef>
#include <cstdint>
#include <string>

class ModemSource {
public:
    virtual ~ModemSource() = default;
    // Fills up to size bytes; fewer only at the end of the file. On failure, sets error.
    virtual std::size_t read(uint8_t* buffer, std::size_t size, std::string& error) = 0;
};

#endif
