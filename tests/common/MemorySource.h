// SPDX-License-Identifier: MIT
// A file to send, held in memory; it can be made to fail after some bytes, as a bad disk would.
#ifndef MEMORYSOURCE_H
#define MEMORYSOURCE_H

#include "ModemSource.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <limits>

class MemorySource : public ModemSource {
public:
    explicit MemorySource(QByteArray data, qsizetype failAt = std::numeric_limits<qsizetype>::max())
        : data_(std::move(data)), failAt_(failAt)
    {
    }

    std::size_t read(uint8_t* buffer, std::size_t size, std::string& error) override
    {
        if (at_ >= failAt_) {
            error = "Input/output error";
            return 0;
        }
        const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(size), data_.size() - at_);
        std::memcpy(buffer, data_.constData() + at_, static_cast<std::size_t>(n));
        at_ += n;
        return static_cast<std::size_t>(n);
    }

private:
    QByteArray data_;
    qsizetype failAt_;
    qsizetype at_ = 0;
};

#endif
