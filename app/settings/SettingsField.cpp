// SPDX-License-Identifier: MIT
#include "SettingsField.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <array>

namespace {

// Ties a named setting to a control through two closures, one reading its text and one putting a
// file's text back. They hold the bare pointer, so the control must outlive them.
const std::array<QString, 2> kOffOn{QStringLiteral("off"), QStringLiteral("on")};

} // namespace

QString SettingsField::onOff(bool on)
{
    return kOffOn[on ? 1 : 0];
}

bool SettingsField::isOn(const QString& text)
{
    // Anything but exactly "on" counts as off, "On" included.
    return text == kOffOn[1];
}

SettingsField SettingsField::list(const QString& name, QComboBox* list)
{
    return {name, [list] { return list->currentText(); },
            [list](const QString& text) {
                const QSignalBlocker quiet(list);
                // Case is ignored here, unlike in choice(); text not found gives -1, which leaves
                // nothing selected.
                list->setCurrentIndex(list->findText(text, Qt::MatchFixedString));
            }};
}

SettingsField SettingsField::choice(const QString& name, QComboBox* list)
{
    return {name, [list] { return list->currentText(); },
            [list](const QString& text) {
                if (const int index = list->findText(text); index >= 0)
                    list->setCurrentIndex(index);
            }};
}

SettingsField SettingsField::number(const QString& name, QSpinBox* field)
{
    return {name, [field] { return QString::number(field->value()); },
            [field](const QString& text) {
                bool ok = false;
                const int value = text.toInt(&ok);
                // setValue() would clamp: without this test, 99 for a field ending at 50 would
                // become 50.
                if (ok && value >= field->minimum() && value <= field->maximum())
                    field->setValue(value);
            }};
}
