// SPDX-License-Identifier: MIT
#ifndef SETTINGSFILE_H
#define SETTINGSFILE_H

#include "SettingsDocument.h"

#include <QString>
#include <optional>

// A settings file on disk: read into a document or written from one, with the message the user
// is shown when that fails.
class SettingsFile {
public:
    struct Read {
        // None when the file could not be read as a settings file; failure then says why.
        std::optional<SettingsDocument> document;
        QString failure;
    };

    static Read read(const QString& path);
    // Written beside the old file and renamed over it, so a failed save leaves the old one whole.
    static bool write(const QString& path, const SettingsDocument& document);
    // A file that cannot be read or written, or one that holds what a settings file never does.
    static QString cannotOpen(const QString& path);
};

#endif
