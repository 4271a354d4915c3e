// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FormquarnUi.h"
#include "MenuEntryTag.h"
#include "OutsideText.h"

#include <QAction>
#include <QCheckBox>
#include <QInputDialog>
#include <QMenu>
#include <QRadioButton>
#include <QStringList>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Fills the connect menus from the library's device list and finds the device that a clicked entry
// names. A fill deletes the earlier run-time entries, then adds one for each device it accepts,
// with the caption as its text and the list index in its data. A click hands both to NamedDevice,
// which checks the index against the caption, because the list may have changed since the menu was
// filled. The connect type in terminalOnly decides which devices the dropdown lists.
constexpr std::uint32_t kBoardChannels = 4;
constexpr std::uint32_t kChannelNumberMask = 0xF;

// A device names itself: USB strings and network names are shown escaped.
QString listText(const OwnedText& text)
{
    // A null text becomes an empty string, so a device without a serial number is shown with empty
    // brackets.
    return text ? OutsideText::shownBytes(text.get()) : QString();
}

// Entries added at run time: everything but the headings and button rows that the window's
// definition put there.
QList<QAction*> runTimeEntries(const QMenu* menu)
{
    // A list of its own, so that deleteRunTimeEntries can delete actions while walking it.
    QList<QAction*> entries;
    for (QAction* action : menu->actions()) {
        if (qobject_cast<QWidgetAction*>(action) == nullptr)
            entries << action;
    }
    return entries;
}

void deleteRunTimeEntries(QMenu* menu)
{
    for (QAction* entry : runTimeEntries(menu)) {
        // A submenu owns its menu action, so deleting the menu removes the entry as well; deleting
        // the action alone would leave the menu behind.
        if (entry->menu() != nullptr)
            delete entry->menu();
        else
            delete entry;
    }
}

} // namespace

QString TForm1::DeviceCaption(const CUart& channel, std::uint32_t index) const
{
    return listText(channel.GetDescription(index)) + QStringLiteral(" (") +
           listText(channel.GetSerialNumber(index)) + QLatin1Char(')');
}

// The first channel of a four-channel chip: the board's own entry, followed by its other three.
bool TForm1::IsBoardEntry(const CUart& channel, std::uint32_t index)
{
    // Both tests are needed, as all four channels may report a count of 4. A location id of 0x21
    // masks to 1 and passes; 0x22 masks to 2 and does not.
    return channel.GetChannelCount(index) == kBoardChannels &&
           (channel.GetLocationId(index) & kChannelNumberMask) == 1;
}

QString TForm1::BoardCaption(const CUart& channel, std::uint32_t index) const
{
    QStringList serials;
    const std::uint32_t channels = channel.GetChannelCount(index);
    // A board's channels are taken as neighbours in the list: with index 4 and four channels, the
    // serial numbers of entries 4 to 7 are joined.
    for (std::uint32_t i = 0; i < channels; ++i)
        serials << listText(channel.GetSerialNumber(index + i));
    return listText(channel.GetDescription(index)) + QStringLiteral(" (") + serials.join(QLatin1Char(',')) +
           QLatin1Char(')');
}

std::optional<std::uint32_t> TForm1::NamedDevice(const QAction& entry, std::uint32_t index,
                                                 bool boardCaption) const
{
    const auto named = [&](std::uint32_t i) {
        // The whole caption is compared, so boardCaption has to name the form in which the entry
        // was filled.
        return (boardCaption ? BoardCaption(uartList, i) : DeviceCaption(uartList, i)) == entry.text();
    };
    const std::uint32_t count = uartList.GetDeviceCount();
    // The tagged entry first, as two devices may show the same caption.
    if (index < count && named(index))
        return index;
    // The list has shifted since the fill: an entry tagged 2 is found at 1 once a device before it
    // has gone. Among equal captions the first one wins.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (named(i))
            return i;
    }
    return std::nullopt;
}

void TForm1::buttonBigClick()
{
    // One enumeration serves both submenus, so their indexes refer to the same list.
    const std::uint32_t count = uartList.EnumerateDevices();
    FillBoardSubItems(ui->menuConnectQuarn, count);
    FillUartSubItems(ui->menuConnectUart, count);
    FocusActiveView();
}

void TForm1::FillBoardSubItems(QMenu* subEntries, std::uint32_t count)
{
    deleteRunTimeEntries(subEntries);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!IsBoardEntry(uartList, i))
            continue;
        QAction* entry = subEntries->addAction(BoardCaption(uartList, i));
        // The false marks a board entry: its click sets terminalOnly to 0 and looks the device up
        // by BoardCaption, the text given here.
        entry->setData(MenuEntryTag{i, false}.encode());
        connect(entry, &QAction::triggered, this,
                ShowingFailure([this, entry] { menuButtonBigMenuSubItemClick(entry); }));
    }
}

void TForm1::FillUartSubItems(QMenu* subEntries, std::uint32_t count)
{
    deleteRunTimeEntries(subEntries);
    for (std::uint32_t i = 0; i < count; ++i) {
        QAction* entry = subEntries->addAction(DeviceCaption(uartList, i));
        // The true makes the click set terminalOnly to 1 and compare DeviceCaption instead.
        entry->setData(MenuEntryTag{i, true}.encode());
        connect(entry, &QAction::triggered, this,
                ShowingFailure([this, entry] { menuButtonBigMenuSubItemClick(entry); }));
    }
}

void TForm1::buttonConnectClick()
{
    // Filled before it is shown, so the menu opens at the size of the entries it shows.
    FillConnectMenu(ui->dropdownConnectMenu);
    ui->dropdownConnectMenu->popup(ui->buttonConnect->mapToGlobal(QPoint(0, 0)));
}

void TForm1::FillConnectMenu(QMenu* entries)
{
    deleteRunTimeEntries(entries);
    const std::uint32_t count = uartList.EnumerateDevices();
    for (std::uint32_t i = 0; i < count; ++i) {
        QStringList properties;
        QString heading;
        if (terminalOnly == 0) {
            if (!IsBoardEntry(uartList, i))
                continue;
            heading = QStringLiteral("Board Properties");
            // IsBoardEntry has just confirmed a count of four, and the channels follow one another
            // from i.
            for (std::uint32_t channel = 0; channel < kBoardChannels; ++channel)
                properties << DeviceCaption(uartList, i + channel);
        } else {
            heading = QStringLiteral("Device Properties");
            properties << listText(uartList.GetTypeName(i));
        }
        // Boards get the single-channel caption here too, which is why menuConnectPopupItemClick
        // asks NamedDevice for no board caption.
        auto* subList = new QMenu(DeviceCaption(uartList, i), entries);
        FormquarnUi::addMenuHeading(subList, heading);
        for (const QString& property : std::as_const(properties))
            subList->addAction(property)->setEnabled(false);
        // The index and the click sit on the action that opens the submenu; the lines inside it
        // are disabled and only inform.
        QAction* entry = subList->menuAction();
        entry->setData(static_cast<std::int32_t>(i));
        connect(entry, &QAction::triggered, this,
                ShowingFailure([this, entry] { menuConnectPopupItemClick(entry); }));
        entries->insertMenu(ui->dropdownConnectButtons, subList);
    }
}

void TForm1::connectTypeBoardClick()
{
    // Loading a settings file runs this handler as well, so the radio buttons are set from
    // terminalOnly and not taken to be right already.
    terminalOnly = 0;
    ShowConnectType();
    SetBoardControlsEnabled(true);
}

void TForm1::connectTypeTerminalClick()
{
    terminalOnly = 1;
    ShowConnectType();
    SetBoardControlsEnabled(false);
}

void TForm1::ShowConnectType()
{
    ui->connectTypeBoard->setChecked(terminalOnly == 0);
    ui->connectTypeTerminal->setChecked(terminalOnly != 0);
}

void TForm1::connectTypeAddPortClick()
{
    // Stays false on Cancel, which tells it apart from an empty text confirmed with OK; the latter
    // still goes to AddPorts.
    bool accepted = false;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("Add Port"),
                              QStringLiteral("Tty path, rfc2217://HOST:PORT or socket://HOST:PORT:"),
                              QLineEdit::Normal, QString(), &accepted);
    if (accepted)
        AddPorts(name);
    FocusActiveView();
}

void TForm1::AddPorts(const QString& names)
{
    // Through the menus' channel: the library keeps one list for every channel.
    if (const ZU_STATUS status = addedPorts.add(uartList, names); status != ZU_OK)
        ShowError(AddedPorts::refusal(names.trimmed(), status));
}
