// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FormquarnUi.h"
#include "MacroSettings.h"
#include "SendBar.h"
#include "SettingsDocument.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRadioButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSpinBox>
#include <array>
#include <functional>
#include <optional>

namespace {

const std::array<QString, 2> kOffOn{QStringLiteral("off"), QStringLiteral("on")};

// One child of the settings file and the control behind it. A child of elements has these two
// instead of value and apply; applying it tells what it left out.
struct SettingsField {
    QString name;
    std::function<QString()> value;
    std::function<void(const QString&)> apply;
    std::function<QList<SettingsDocument::Element>()> elements = nullptr;
    std::function<QStringList(const SettingsDocument::Child&)> applyElements = nullptr;
};

QString onOff(bool on)
{
    return kOffOn[on ? 1 : 0];
}

bool isOn(const QString& text)
{
    return text == kOffOn[1];
}

// The lists' change signals stay quiet while a file is read: ApplyAllSettings applies the file
// as a whole afterwards, so a device never sees a half-loaded file.
SettingsField listField(const QString& name, QComboBox* list)
{
    return {name, [list] { return list->currentText(); },
            [list](const QString& text) {
                const QSignalBlocker quiet(list);
                list->setCurrentIndex(list->findText(text, Qt::MatchFixedString));
            }};
}

// A value that is no whole number in the field's range leaves the field as it is.
SettingsField numberField(const QString& name, QSpinBox* field)
{
    return {name, [field] { return QString::number(field->value()); },
            [field](const QString& text) {
                bool ok = false;
                const int value = text.toInt(&ok);
                if (ok && value >= field->minimum() && value <= field->maximum())
                    field->setValue(value);
            }};
}

SettingsField checkField(const QString& name, QCheckBox* box)
{
    return {name, [box] { return onOff(box->isChecked()); },
            [box](const QString& text) { box->setChecked(isOn(text)); }};
}

// In the order they are written; read in the same order, so the connect mode comes after the
// board controls and its handler sets their enabled state. The reconnect item follows the
// thirteen settings that older files hold; the File page's, the time stamps, the added ports,
// the colours and the send bar's follow it.
std::array<SettingsField, 24> settingsFields(TForm1& form)
{
    FormquarnUi& ui = *form.ui;
    return {{
        {QStringLiteral("Baud"), [&ui] { return ui.cbUartBaud->currentText(); },
         [&ui](const QString& text) {
             const QSignalBlocker quiet(ui.cbUartBaud);
             ui.cbUartBaud->setEditText(text);
         }},
        listField(QStringLiteral("FlowControl"), ui.cbUartFlowControl),
        listField(QStringLiteral("Parity"), ui.cbUartParity),
        listField(QStringLiteral("StopBits"), ui.cbUartStopBits),
        listField(QStringLiteral("DataBits"), ui.cbUartDataBits),
        checkField(QStringLiteral("AssertRTS"), ui.buttonAssertRTS),
        checkField(QStringLiteral("AssertDTR"), ui.buttonAssertDTR),
        checkField(QStringLiteral("CRLF"), ui.buttonCRLF),
        checkField(QStringLiteral("LocalEcho"), ui.buttonLocalEcho),
        {QStringLiteral("EnableUART"), [&ui] { return onOff(ui.buttonEnableUART->isChecked()); },
         [&ui](const QString& text) {
             (isOn(text) ? ui.buttonEnableUART : ui.buttonEnableSPY)->setChecked(true);
         }},
        checkField(QStringLiteral("AssertReset"), ui.buttonAssertReset),
        checkField(QStringLiteral("AssertProg"), ui.buttonAssertProg),
        {QStringLiteral("TerminalOnly"), [&form] { return onOff(form.terminalOnly == 1); },
         [&form](const QString& text) {
             if (isOn(text))
                 form.connectTypeTerminalClick();
             else
                 form.connectTypeBoardClick();
         }},
        {QStringLiteral("Reconnect"), [&ui] { return onOff(ui.connectTypeReconnect->isChecked()); },
         [&form, &ui](const QString& text) {
             ui.connectTypeReconnect->setChecked(isOn(text));
             form.connectTypeReconnectClick();
         }},
        {QStringLiteral("FilePage"), [&ui] { return onOff(ui.menuFilePage->isChecked()); },
         [&form, &ui](const QString& text) {
             ui.menuFilePage->setChecked(isOn(text));
             form.menuFilePageClick();
         }},
        numberField(QStringLiteral("SendLineDelay"), ui.editSendLineDelay),
        numberField(QStringLiteral("SendCharDelay"), ui.editSendCharDelay),
        {QStringLiteral("TimeStamps"), [&ui] { return onOff(ui.buttonTimeStamps->isChecked()); },
         [&form, &ui](const QString& text) {
             ui.buttonTimeStamps->setChecked(isOn(text));
             form.onButtonDisplayTimeStamps();
         }},
        // Names the library refuses get their box and the rest of the file still loads.
        {QStringLiteral("Ports"), [&form] { return form.addedPorts.text(); },
         [&form](const QString& text) { form.AddPorts(text); }},
        {QStringLiteral("AnsiColours"), [&ui] { return onOff(ui.buttonAnsiColours->isChecked()); },
         [&form, &ui](const QString& text) {
             ui.buttonAnsiColours->setChecked(isOn(text));
             form.onButtonDisplayAnsiColours();
         }},
        {QStringLiteral("SendBar"), [&ui] { return onOff(ui.menuSendBar->isChecked()); },
         [&form, &ui](const QString& text) {
             ui.menuSendBar->setChecked(isOn(text));
             form.menuSendBarClick();
         }},
        // A line end the list does not hold leaves it as it is.
        {QStringLiteral("LineEnd"), [&ui] { return ui.sendBar->lineEndList()->currentText(); },
         [&ui](const QString& text) {
             if (const int index = ui.sendBar->lineEndList()->findText(text); index >= 0)
                 ui.sendBar->lineEndList()->setCurrentIndex(index);
         }},
        checkField(QStringLiteral("SendHex"), ui.sendBar->hexBox()),
        {MacroSettings::kElementName, nullptr, nullptr,
         [&ui] { return MacroSettings::toElements(ui.sendBar->macros()); },
         [&ui](const SettingsDocument::Child& child) {
             const MacroSettings::Loaded loaded = MacroSettings::fromChild(child);
             if (loaded.readable)
                 ui.sendBar->setMacros(loaded.macros);
             return loaded.problems;
         }},
    }};
}

// A file that may be well-formed but that the program will not read, and why.
QString refusedFile(const QString& path, const QString& reason)
{
    return QStringLiteral("Settings file refused: %1\n%2").arg(path, reason);
}

} // namespace

void TForm1::SaveSettingsFile(const QString& path)
{
    if (path.isEmpty())
        return;
    SettingsDocument document;
    for (const SettingsField& field : settingsFields(*this)) {
        if (field.elements)
            document.append(field.name, field.elements());
        else
            document.append(field.name, field.value());
    }
    const std::optional<QByteArray> xml = document.toXml();
    // Written beside the old file and renamed over it, so a failed save leaves the old one whole.
    QSaveFile file(path);
    if (!xml || !file.open(QIODevice::WriteOnly) || file.write(*xml) != xml->size() || !file.commit())
        ShowError(QStringLiteral("Cannot open settings file: ") + path);
}

void TForm1::LoadSettingsFile(const QString& path)
{
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        ShowError(QStringLiteral("Could not find file: ") + path);
        return;
    }
    const QString cannotOpen = QStringLiteral("Cannot open settings file: ") + path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(cannotOpen);
        return;
    }
    const QByteArray xml = file.read(SettingsDocument::kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        ShowError(cannotOpen);
        return;
    }
    if (xml.size() > SettingsDocument::kMaxFileBytes) {
        ShowError(
            refusedFile(path, QStringLiteral("It is larger than 1 MiB; a settings file is far smaller.")));
        return;
    }
    SettingsDocument document;
    switch (document.parse(xml)) {
    case SettingsDocument::ParseResult::Parsed:
        break;
    case SettingsDocument::ParseResult::Malformed:
        ShowError(cannotOpen);
        return;
    case SettingsDocument::ParseResult::NotSettings:
        ShowError(QStringLiteral("Invalid File Type"));
        return;
    case SettingsDocument::ParseResult::DeclaresEntities:
        ShowError(refusedFile(path, QStringLiteral("It declares XML entities, which a settings file never "
                                                   "uses and which could pull in other files.")));
        return;
    }
    QStringList leftOut;
    for (const SettingsField& field : settingsFields(*this)) {
        const SettingsDocument::Child* child = document.find(field.name);
        if (!child)
            continue;
        if (field.applyElements) {
            leftOut += field.applyElements(*child);
            continue;
        }
        if (!child->plainText) {
            // The values before this one stay applied.
            ShowError(cannotOpen);
            return;
        }
        field.apply(child->text);
    }
    if (!leftOut.isEmpty())
        ShowError(leftOut.join(QLatin1Char('\n')));
}

void TForm1::buttonSaveSettingsClick()
{
    if (const QString path = chooseFile(ui->saveSettingsDialog); !path.isEmpty())
        SaveSettingsFile(path);
    FocusActiveView();
}

void TForm1::buttonLoadSettingsClick()
{
    if (const QString path = chooseFile(ui->loadSettingsDialog); !path.isEmpty()) {
        LoadSettingsFile(path);
        ApplyAllSettings();
    }
    FocusActiveView();
}

void TForm1::menuButtonBigMenuItems2SubItems0Click()
{
    buttonLoadSettingsClick();
}

void TForm1::menuButtonBigMenuItems2SubItems1Click()
{
    buttonSaveSettingsClick();
}
