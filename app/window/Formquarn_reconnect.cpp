// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FormquarnUi.h"

#include <QAction>
#include <QTimer>

void TForm1::connectTypeReconnectClick()
{
    if (!ui->connectTypeReconnect->isChecked())
        EndWaiting();
}

// Runs on the watch timer's tick that finds the data channel closed, before the disconnect.
void TForm1::NoticeLostConnection()
{
    if (connectedDevice && ui->connectTypeReconnect->isChecked())
        WaitFor(*connectedDevice);
}

void TForm1::WaitFor(const DeviceIdentity& device)
{
    awaitedDevice = device;
    ui->timerReconnect->start();
}

void TForm1::EndWaiting()
{
    if (!awaitedDevice)
        return;
    ui->timerReconnect->stop();
    awaitedDevice.reset();
    UpdateStatusBar();
}

std::optional<std::uint32_t> TForm1::FindDevice(CUart& channel, const DeviceIdentity& device)
{
    const std::uint32_t count = channel.EnumerateDevices();
    for (std::uint32_t i = 0; i < count; ++i) {
        // A board counts as back once all four of its channels are listed.
        if (DeviceCaption(channel, i) == device.caption &&
            (device.terminalOnly != 0 || IsBoardEntry(channel, i)))
            return i;
    }
    return std::nullopt;
}

void TForm1::timerReconnectTimer()
{
    const DeviceIdentity device = *awaitedDevice;
    // The menus' list is listed afresh: an open menu's entries name their devices by caption, so
    // they still connect what they show.
    const std::optional<std::uint32_t> index = FindDevice(uartList, device);
    if (!index)
        return;
    // A network port is listed all along; it is back once it takes a connection again, which is
    // tried off the UI thread: an open may wait seconds for a host that does not answer.
    if (uartList.IsNetworkPort(*index) && !portProbe.opened(uartList.GetDescription(*index).get()))
        return;
    // Listed but not yet ready to open (busy, or its permissions not yet set): nothing is written,
    // nothing shown, and the next look tries again.
    const std::optional<std::uint32_t> opened = OpenDataChannel(index);
    if (!opened)
        return;
    // From here on it is the user's connect. Waiting ends first: a connect that shows an error box
    // must not be run again by the next look.
    EndWaiting();
    terminalOnly = device.terminalOnly;
    ShowConnectType();
    ServeDataChannel(*opened, device.origin);
    FinishConnect(index, device.origin);
}

QString TForm1::IdleTerminalText() const
{
    return awaitedDevice ? QStringLiteral("waiting for ") + awaitedDevice->caption
                         : QStringLiteral("disconnected");
}
