// SPDX-License-Identifier: MIT
#ifndef MODEMFILESOURCE_H
#define MODEMFILESOURCE_H

#include "ModemSource.h"

#include <QFile>

// The file a protocol transfer sends, read as the engine asks for its blocks.
class ModemFileSource : public ModemSource {
public:
    // file is open for reading and outlives the source.
    explicit ModemFileSource(QFile& file) : file(file) {}

    std::size_t read(std::uint8_t* buffer, std::size_t size, std::string& error) override
    {
        const qint64 got = file.read(reinterpret_cast<char*>(buffer), qint64(size));
        if (got < 0) {
            error = file.errorString().toStdString();
            return 0;
        }
        return std::size_t(got);
    }

private:
    QFile& file;
};

#endif
