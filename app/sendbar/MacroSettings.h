// SPDX-License-Identifier: MIT
#ifndef MACROSETTINGS_H
#define MACROSETTINGS_H

#include "Macro.h"
#include "SettingsDocument.h"

#include <QList>
#include <QStringList>

// The settings file's "Macros" element: one "Macro" child a macro, its name, hex flag and period
// as attributes and its text as the element's text.
class MacroSettings {
public:
    struct Loaded {
        // False when the element holds no macros but text: the macros in use stay.
        bool readable = true;
        QList<Macro> macros;
        // One message for each element left out, naming its macro.
        QStringList problems;
    };

    static const QString kElementName;

    static QList<SettingsDocument::Element> toElements(const QList<Macro>& macros);
    // The valid macros, at most Macro::kMaxCount; the rest are told in problems.
    static Loaded fromChild(const SettingsDocument::Child& child);
};

#endif
