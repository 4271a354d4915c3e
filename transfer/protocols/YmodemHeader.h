// SPDX-License-Identifier: MIT
// YMODEM's block 0: the file's name, a NUL, then its size in decimal. A block 0 with an empty name
// ends the batch.
#ifndef YMODEMHEADER_H
#define YMODEMHEADER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct YmodemHeader {
    std::string name;
    std::optional<uint64_t> size;

    bool endsBatch() const { return name.empty(); }
    // The data of block 0, 128 or (for a long name) 1024 bytes before padding; the name cut to fit.
    std::vector<uint8_t> encode() const;
    // False, with the reason, when the block holds no terminated name.
    static bool decode(const uint8_t* data, std::size_t size, YmodemHeader& header, std::string& problem);
};

#endif
