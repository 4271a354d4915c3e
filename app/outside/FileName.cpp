// SPDX-License-Identifier: MIT
#include "FileName.h"

#include "OutsideText.h"

#include <QFile>
#include <QList>

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace {

bool exists(const QByteArray& path)
{
    struct stat status {};
    // lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
    // existing.
    return ::lstat(path.constData(), &status) == 0;
}

// The one entry of folder (empty: the current one) whose name reads as part, or part's own
// encoding when none or several do.
QByteArray entryReadAs(const QByteArray& folder, const QString& part)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.isEmpty() ? "." : folder.constData()),
                                                      ::closedir);
    QByteArray found;
    int matches = 0;
    // A folder that cannot be opened leaves listing null: the loop is skipped, matches stays 0 and
    // the part's own encoding is returned.
    while (listing) {
        const dirent* entry = ::readdir(listing.get());
        if (!entry)
            break;
        if (QFile::decodeName(entry->d_name) == part) {
            // Copies the name, since the next readdir may overwrite the entry.
            found = entry->d_name;
            ++matches;
        }
    }
    // Two names that differ only in their invalid byte, 0xFE in one and 0xFF in the other, both
    // read as the same part: matches is 2 and neither is picked.
    return matches == 1 ? found : QFile::encodeName(part);
}

} // namespace

FileName FileName::fromArgument(const char* argument)
{
    return FileName(QByteArray(argument));
}

FileName FileName::fromText(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // U+FFFD can also be a real character of a name, so a path that exists as encoded is taken
    // before any folder is searched.
    if (!path.contains(QChar::ReplacementCharacter) || exists(encoded))
        return FileName(encoded);
    QByteArray resolved;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            resolved += '/';
        const QString& part = parts[i];
        // resolved already holds the real bytes of the folders before this part, with the closing
        // slash, so a part below a folder that was itself looked up is searched in the right
        // place.
        resolved += part.contains(QChar::ReplacementCharacter) ? entryReadAs(resolved, part)
                                                               : QFile::encodeName(part);
    }
    return FileName(resolved);
}

QString FileName::shown() const
{
    return OutsideText::shownBytes(bytes_);
}
