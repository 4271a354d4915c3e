// SPDX-License-Identifier: MIT
#ifndef MODEMFILESINK_H
#define MODEMFILESINK_H

#include "ModemSink.h"

#include <QFile>
#include <QString>
#include <functional>
#include <memory>

// Where a protocol transfer writes what it receives: XMODEM into the file the user chose, YMODEM
// each file of the batch into the chosen folder, under a safe form of the name the sender gave and
// never over a file that is there. A file that failed keeps what it had received.
class ModemFileSink : public ModemSink {
public:
    // XMODEM: file is open for writing and outlives the sink.
    explicit ModemFileSink(QFile& file);
    // YMODEM: the batch goes into folder.
    explicit ModemFileSink(const QString& folder);
    ~ModemFileSink() override;

    std::string open(const std::string& sentName, std::optional<uint64_t> size) override;
    std::string write(const uint8_t* data, std::size_t size) override;
    std::string close() override;

    // The file being written, or the folder before the first one.
    QString path() const;
    // Each file that is complete, with the bytes it holds.
    std::function<void(const QString& path, qint64 bytes)> completed;

private:
    std::string failure(const char* verb) const;

    const QString folder;
    std::unique_ptr<QFile> batchFile;
    QFile* file = nullptr;
};

#endif
