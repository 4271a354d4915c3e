// SPDX-License-Identifier: MIT
// What the board's loadx and loady take in: nowhere to store it, so only its length and CRC-32,
// over every file of a batch.
#ifndef LOADEDIMAGE_H
#define LOADEDIMAGE_H

#include "Crc32.h"
#include "ModemSink.h"

class LoadedImage : public ModemSink {
public:
    std::string open(const std::string&, std::optional<uint64_t>) override { return {}; }
    std::string write(const uint8_t* data, std::size_t size) override
    {
        crc_.add(data, size);
        bytes_ += size;
        return {};
    }
    std::string close() override { return {}; }

    uint64_t bytes() const { return bytes_; }
    uint32_t crc32() const { return crc_.value(); }

private:
    Crc32 crc_;
    uint64_t bytes_ = 0;
};

#endif
