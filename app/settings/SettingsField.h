// SPDX-License-Identifier: MIT
#ifndef SETTINGSFIELD_H
#define SETTINGSFIELD_H

#include "SettingsDocument.h"

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QSpinBox;

// One child of the settings file and the control behind it: how its text is read from the
// control, and how a file's text is put back. A child of elements has the last two instead;
// putting them back tells what was left out.
struct SettingsField {
    QString name;
    std::function<QString()> value;
    std::function<void(const QString&)> apply;
    std::function<QList<SettingsDocument::Element>()> elements = nullptr;
    std::function<QStringList(const SettingsDocument::Child&)> applyElements = nullptr;

    static QString onOff(bool on);
    static bool isOn(const QString& text);

    // The list's change signal stays quiet while a file is read, so a device never sees a
    // half-loaded file; the file is applied as a whole afterwards.
    static SettingsField list(const QString& name, QComboBox* list);
    // A list of our own: text it does not hold leaves it as it is.
    static SettingsField choice(const QString& name, QComboBox* list);
    // A value that is no whole number in the field's range leaves the field as it is.
    static SettingsField number(const QString& name, QSpinBox* field);
    // A check box or a checkable menu entry, "on" or "off"; applied runs after the file's state is set.
    template <typename Checkable>
    static SettingsField check(const QString& name, Checkable* box, std::function<void()> applied = {})
    {
        return {name, [box] { return onOff(box->isChecked()); },
                [box, applied](const QString& text) {
                    box->setChecked(isOn(text));
                    if (applied)
                        applied();
                }};
    }
};

#endif
