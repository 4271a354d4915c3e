// SPDX-License-Identifier: MIT
// Where a receiving engine puts what arrives; the host owns the files. Each call answers an empty
// string, or why it could not be done, which ends the transfer.
#ifndef MODEMSINK_H
#define MODEMSINK_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class ModemSink {
public:
    virtual ~ModemSink() = default;
    // YMODEM only: a file of the batch begins, under the name the sender gave (outside input).
    virtual std::string open(const std::string& sentName, std::optional<uint64_t> size) = 0;
    virtual std::string write(const uint8_t* data, std::size_t size) = 0;
    // The file is complete (EOT).
    virtual std::string close() = 0;
};

#endif
