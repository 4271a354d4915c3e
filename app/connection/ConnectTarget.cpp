// SPDX-License-Identifier: MIT
#include "ConnectTarget.h"

#include "NativeFileName.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

// Finds the listed entry a name stands for, trying description, serial number, device path and
// network URL in that order. portToAdd() answers a separate question: whether the name could
// itself be a port, as a URL or a character device. Both go through resolved(), so a symbolic link
// and its target count as one device.
std::optional<ConnectTarget::Match> ConnectTarget::find(const QString& name, const QList<Entry>& entries)
{
    // Gives the lowest matching index, so of several equal entries the first listed wins.
    const auto first = [&](auto matches) -> std::optional<qsizetype> {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (matches(entries.at(i)))
                return i;
        }
        return std::nullopt;
    };
    // Only a match by description passes on the entry's board flag; the later ones return false.
    if (const auto byDescription = first([&](const Entry& entry) { return entry.description == name; }))
        return Match{*byDescription, entries.at(*byDescription).board};
    if (const auto bySerial = first([&](const Entry& entry) { return entry.serialNumber == name; }))
        return Match{*bySerial, false};
    if (const QByteArray tty = resolved(name); !tty.isEmpty()) {
        // The leading "/" test keeps descriptions that are not paths from being resolved against
        // the working directory.
        const auto byPath = first([&](const Entry& entry) {
            return entry.description.startsWith(u'/') && resolved(entry.description) == tty;
        });
        if (byPath)
            return Match{*byPath, false};
    }
    if (isUrl(name)) {
        const auto byUrl = first(
            [&](const Entry& entry) { return entry.description.compare(name, Qt::CaseInsensitive) == 0; });
        if (byUrl)
            return Match{*byUrl, false};
    }
    return std::nullopt;
}

std::optional<QString> ConnectTarget::portToAdd(const QString& name)
{
    if (isUrl(name))
        return name;
    // A plain word that happens to name a file here is no port.
    struct stat status {};
    const QByteArray tty = name.contains(u'/') ? resolved(name) : QByteArray();
    if (tty.isEmpty() || ::stat(tty.constData(), &status) != 0 || !S_ISCHR(status.st_mode))
        return std::nullopt;
    // Returns the link's target, not the name given.
    return NativeFileName::decode(tty);
}

bool ConnectTarget::isUrl(const QString& name)
{
    return name.startsWith(QLatin1String("rfc2217://"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("socket://"), Qt::CaseInsensitive);
}

QByteArray ConnectTarget::resolved(const QString& path)
{
    char real[PATH_MAX];
    // An empty result stands for a path that does not resolve, so callers test for it before
    // comparing.
    if (path.isEmpty() || ::realpath(NativeFileName::encode(path).constData(), real) == nullptr)
        return {};
    return QByteArray(real);
}
