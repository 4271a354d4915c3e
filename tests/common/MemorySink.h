// SPDX-License-Identifier: MIT
// Received files, kept in memory in the order they came; XMODEM's one file has no name. It can be
// made to refuse its n-th call, as a full disk would.
#ifndef MEMORYSINK_H
#define MEMORYSINK_H

#include "ModemSink.h"

#include <QByteArray>
#include <QList>

class MemorySink : public ModemSink {
public:
    struct File {
        QByteArray name;
        std::optional<uint64_t> size;
        QByteArray data;
        bool closed = false;
    };

    explicit MemorySink(int failingCall = 0) : failingCall_(failingCall) {}

    std::string open(const std::string& sentName, std::optional<uint64_t> size) override
    {
        files.append(File{QByteArray::fromStdString(sentName), size, {}, false});
        return answer();
    }
    std::string write(const uint8_t* data, std::size_t size) override
    {
        if (files.isEmpty())
            files.append(File{});
        files.last().data.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        return answer();
    }
    std::string close() override
    {
        if (files.isEmpty())
            files.append(File{});
        files.last().closed = true;
        return answer();
    }

    QList<File> files;

private:
    std::string answer() { return ++calls_ == failingCall_ ? "No space left on device" : std::string(); }

    int failingCall_;
    int calls_ = 0;
};

#endif
