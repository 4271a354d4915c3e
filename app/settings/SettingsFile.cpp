// SPDX-License-Identifier: MIT
#include "SettingsFile.h"

#include "NativeFileName.h"
#include "OutsideFile.h"
#include "OutsideText.h"

#include <QSaveFile>

#include <sys/stat.h>

namespace {

// A file that may be well-formed but that the program will not read, and why.
QString refusedFile(const QString& path, const QString& reason)
{
    return QStringLiteral("Settings file refused: %1\n%2").arg(OutsideText::shown(path), reason);
}

} // namespace

QString SettingsFile::cannotOpen(const QString& path)
{
    return QStringLiteral("Cannot open settings file: ") + OutsideText::shown(path);
}

SettingsFile::Read SettingsFile::read(const QString& path)
{
    // By the bytes of its name, and never a file whose open or first read could wait for ever (a
    // named pipe nobody writes to); a folder cannot be opened as before.
    struct stat status {};
    if (::stat(NativeFileName::encode(path).constData(), &status) != 0)
        return {std::nullopt, QStringLiteral("Could not find file: ") + OutsideText::shown(path)};
    OutsideFile file;
    if (!file.openWithoutWaiting(path, QIODevice::ReadOnly))
        return {std::nullopt, S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)
                                  ? cannotOpen(path)
                                  : refusedFile(path, file.errorString())};
    const QByteArray xml = file.read(SettingsDocument::kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, cannotOpen(path)};
    if (xml.size() > SettingsDocument::kMaxFileBytes)
        return {
            std::nullopt,
            refusedFile(path, QStringLiteral("It is larger than 1 MiB; a settings file is far smaller."))};
    SettingsDocument document;
    switch (document.parse(xml)) {
    case SettingsDocument::ParseResult::Parsed:
        break;
    case SettingsDocument::ParseResult::Malformed:
        return {std::nullopt, cannotOpen(path)};
    case SettingsDocument::ParseResult::NotSettings:
        return {std::nullopt, QStringLiteral("Invalid File Type")};
    case SettingsDocument::ParseResult::DeclaresEntities:
        return {std::nullopt,
                refusedFile(path, QStringLiteral("It declares XML entities, which a settings file "
                                                 "never uses and which could pull in other files."))};
    }
    return {std::move(document), QString()};
}

bool SettingsFile::write(const QString& path, const SettingsDocument& document)
{
    const std::optional<QByteArray> xml = document.toXml();
    QSaveFile file(path);
    return xml && file.open(QIODevice::WriteOnly) && file.write(*xml) == xml->size() && file.commit();
}
