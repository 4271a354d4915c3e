// SPDX-License-Identifier: MIT
#include "ModemFileSink.h"

#include "OutsideText.h"
#include "SafeFileName.h"

#include <QDir>
#include <QFileInfo>

// Backs one receiving transfer with a QFile in one of two modes. Given an open file, the sink
// writes straight to it; given a folder, open() has to come before write(), because file is null
// until then and null again after close(). Each step reports back as text, where an empty string
// means success.
ModemFileSink::ModemFileSink(QFile& file) : file(&file) {}

ModemFileSink::ModemFileSink(const QString& folder) : folder(folder) {}

ModemFileSink::~ModemFileSink() = default;

std::string ModemFileSink::failure(const char* verb) const
{
    return QStringLiteral("Cannot %1 file \"%2\". %3")
        .arg(QLatin1String(verb), OutsideText::shown(QDir::toNativeSeparators(file->fileName())),
             file->errorString())
        .toStdString();
}

std::string ModemFileSink::open(const std::string& sentName, std::optional<uint64_t>)
{
    const QDir into(folder);
    std::string problem;
    const std::string name = SafeFileName::make(
        sentName,
        [&](const std::string& candidate) {
            return QFileInfo::exists(into.filePath(QString::fromStdString(candidate)));
        },
        problem);
    if (name.empty())
        return "The file name sent is not usable: " + problem;
    batchFile = std::make_unique<QFile>(into.filePath(QString::fromStdString(name)));
    file = batchFile.get();
    // NewOnly: a file that appeared since the name was chosen is still not written over.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failure("create");
    return {};
}

std::string ModemFileSink::write(const uint8_t* data, std::size_t size)
{
    // flush() hands Qt's buffer to the system, so a full disk is reported with the block that met
    // it.
    if (file->write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size) || !file->flush())
        return failure("write");
    return {};
}

std::string ModemFileSink::close()
{
    // Called before the batch file is closed: pos() still gives the bytes written, and file is
    // cleared below.
    if (completed)
        completed(file->fileName(), file->pos());
    if (batchFile) {
        batchFile->close();
        file = nullptr;
    }
    return {};
}

QString ModemFileSink::path() const
{
    return file ? file->fileName() : folder;
}
