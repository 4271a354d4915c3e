// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "ConsolePage.h"
#include "ConsoleView.h"
#include "FormquarnUi.h"
#include "MacroSettings.h"
#include "SendBar.h"
#include "SettingsField.h"
#include "SettingsFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <array>

namespace {

// In the order they are written; read in the same order, so the connect mode comes after the
// board controls and its handler sets their enabled state. The reconnect item follows the
// thirteen settings that older files hold; the File page's, the time stamps, the added ports, the
// colours, the console's, the send bar's and the file protocol follow it.
std::array<SettingsField, 28> settingsFields(TForm1& form)
{
    // The fields keep references to the form and its widgets, so the array must not outlive the
    // form. Saving and loading each build a new one.
    FormquarnUi& ui = *form.ui;
    return {{
        {QStringLiteral("Baud"), [&ui] { return ui.cbUartBaud->currentText(); },
         [&ui](const QString& text) {
             // Keeps the change handler from sending the rate to an open device, and from moving
             // the focus, in the middle of a load. ApplyAllSettings sends it once every item has
             // been read.
             const QSignalBlocker quiet(ui.cbUartBaud);
             // Accepts a rate that is not in the list. The text is not checked here; it is
             // converted to a number only when the rate is applied.
             ui.cbUartBaud->setEditText(text);
         }},
        SettingsField::list(QStringLiteral("FlowControl"), ui.cbUartFlowControl),
        SettingsField::list(QStringLiteral("Parity"), ui.cbUartParity),
        SettingsField::list(QStringLiteral("StopBits"), ui.cbUartStopBits),
        SettingsField::list(QStringLiteral("DataBits"), ui.cbUartDataBits),
        SettingsField::check(QStringLiteral("AssertRTS"), ui.buttonAssertRTS),
        SettingsField::check(QStringLiteral("AssertDTR"), ui.buttonAssertDTR),
        SettingsField::check(QStringLiteral("CRLF"), ui.buttonCRLF),
        SettingsField::check(QStringLiteral("LocalEcho"), ui.buttonLocalEcho),
        {QStringLiteral("EnableUART"),
         [&ui] { return SettingsField::onOff(ui.buttonEnableUART->isChecked()); },
         [&ui](const QString& text) {
             (SettingsField::isOn(text) ? ui.buttonEnableUART : ui.buttonEnableSPY)->setChecked(true);
         }},
        SettingsField::check(QStringLiteral("AssertReset"), ui.buttonAssertReset),
        SettingsField::check(QStringLiteral("AssertProg"), ui.buttonAssertProg),
        {QStringLiteral("TerminalOnly"), [&form] { return SettingsField::onOff(form.terminalOnly == 1); },
         [&form](const QString& text) {
             // The click handlers are used because setting terminalOnly alone would leave the
             // radio buttons and the board controls in their former state.
             if (SettingsField::isOn(text))
                 form.connectTypeTerminalClick();
             else
                 form.connectTypeBoardClick();
         }},
        SettingsField::check(QStringLiteral("Reconnect"), ui.connectTypeReconnect,
                             [&form] { form.connectTypeReconnectClick(); }),
        SettingsField::check(QStringLiteral("FilePage"), ui.menuFilePage,
                             [&form] { form.menuFilePageClick(); }),
        SettingsField::number(QStringLiteral("SendLineDelay"), ui.editSendLineDelay),
        SettingsField::number(QStringLiteral("SendCharDelay"), ui.editSendCharDelay),
        SettingsField::check(QStringLiteral("TimeStamps"), ui.buttonTimeStamps,
                             [&form] { form.onButtonDisplayTimeStamps(); }),
        // Names the library refuses get their box and the rest of the file still loads.
        {QStringLiteral("Ports"), [&form] { return form.addedPorts.text(); },
         [&form](const QString& text) { form.AddPorts(text); }},
        SettingsField::check(QStringLiteral("AnsiColours"), ui.buttonAnsiColours,
                             [&form] { form.onButtonDisplayAnsiColours(); }),
        SettingsField::check(QStringLiteral("ConsolePage"), ui.menuConsolePage,
                             [&form] { form.menuConsolePageClick(); }),
        {QStringLiteral("BackspaceSends"),
         [&form] { return form.console->backspaceSendsBs() ? QStringLiteral("bs") : QStringLiteral("del"); },
         [&form](const QString& text) {
             // Other text, including "BS" in capitals, leaves the present choice as it is.
             if (text == u"bs" || text == u"del")
                 form.console->setBackspaceSendsBs(text == u"bs");
         }},
        {QStringLiteral("ConsoleFontSize"),
         [&form] { return QString::number(form.console->fontPixelSize()); },
         [&form](const QString& text) {
             // Text that is no number, or a size beyond either limit, is passed over and the
             // present size stays. Both limits themselves are accepted.
             bool ok = false;
             const int size = text.toInt(&ok);
             if (ok && size >= ConsoleView::kSmallestFontPixelSize &&
                 size <= ConsoleView::kLargestFontPixelSize)
                 form.console->setFontPixelSize(size);
         }},
        SettingsField::check(QStringLiteral("SendBar"), ui.menuSendBar,
                             [&form] { form.menuSendBarClick(); }),
        SettingsField::choice(QStringLiteral("LineEnd"), ui.sendBar->lineEndList()),
        SettingsField::check(QStringLiteral("SendHex"), ui.sendBar->hexBox()),
        {MacroSettings::kElementName, nullptr, nullptr,
         [&ui] { return MacroSettings::toElements(ui.sendBar->macros()); },
         [&ui](const SettingsDocument::Child& child) {
             // Unreadable macros leave those in the send bar untouched.
             const MacroSettings::Loaded loaded = MacroSettings::fromChild(child);
             if (loaded.readable)
                 ui.sendBar->setMacros(loaded.macros);
             // Returned in either case, as readable macros may come with problems too;
             // LoadSettingsFile shows them when it is done.
             return loaded.problems;
         }},
        SettingsField::choice(QStringLiteral("FileProtocol"), ui.listFileProtocol),
    }};
}

} // namespace

void TForm1::SaveSettingsFile(const QString& path)
{
    // An empty path means that no file was chosen, so nothing is written and no error is shown.
    if (path.isEmpty())
        return;
    // The document is built completely before the file is written, so a field that fails to give
    // its value does not reach the write.
    SettingsDocument document;
    for (const SettingsField& field : settingsFields(*this)) {
        // This has to be asked first: the macros field has elements but a null value function,
        // which must not be called.
        if (field.elements)
            document.append(field.name, field.elements());
        else
            document.append(field.name, field.value());
    }
    if (!SettingsFile::write(path, document))
        ShowError(SettingsFile::cannotOpen(path));
}

void TForm1::LoadSettingsFile(const QString& path)
{
    if (path.isEmpty())
        return;
    // The file is read as a whole before any control changes, so one that gives no document leaves
    // all settings as they were.
    const SettingsFile::Read file = SettingsFile::read(path);
    if (!file.document) {
        ShowError(file.failure);
        return;
    }
    // Gathers the problems of the whole load, so that they appear in one box, a line each, and do
    // not interrupt it.
    QStringList leftOut;
    // The order of the array counts, not that of the file, because each item is looked up by name.
    for (const SettingsField& field : settingsFields(*this)) {
        const SettingsDocument::Child* child = file.document->find(field.name);
        // A missing item keeps the control's present value, which lets older files with fewer
        // items load.
        if (!child)
            continue;
        // Handled before the plain text test, since the macros field takes the child itself and
        // has a null apply function.
        if (field.applyElements) {
            leftOut += field.applyElements(*child);
            continue;
        }
        if (!child->plainText) {
            // The values before this one stay applied.
            ShowError(SettingsFile::cannotOpen(path));
            // Ends the load at this item, so the ones after it in the array keep their present
            // values.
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
        // Reports its own errors and returns nothing, so the next step runs even after a failed or
        // partial load.
        LoadSettingsFile(path);
        // Loading mostly sets controls; this carries their values to an open device and to the
        // echo and line-end flags. After a load that stopped halfway it applies the mixture now
        // shown in the window.
        ApplyAllSettings();
    }
    FocusActiveView();
}

void TForm1::menuButtonBigMenuItems2SubItems0Click()
{
    // Goes through the button's handler, so a load from the menu is also followed by
    // ApplyAllSettings.
    buttonLoadSettingsClick();
}

void TForm1::menuButtonBigMenuItems2SubItems1Click()
{
    buttonSaveSettingsClick();
}
