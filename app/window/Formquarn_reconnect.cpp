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
    // Looked for on the data channel's list, which is free while nothing is open: the menus' list
    // must keep matching the entries that the user may have open.
    if (!FindDevice(uartTerminal, device))
        return;
    // Then connected as the user did, from the menus' list filled afresh.
    const std::optional<std::uint32_t> index = FindDevice(uartList, device);
    if (!index)
        return;
    // A network port is listed all along; it is back once it takes a connection again, which is
    // tried off the UI thread: an open may wait seconds for a host that does not answer.
    if (uartList.IsNetworkPort(*index) && !portProbe.opened(uartList.GetDescription(*index).get()))
        return;
    // Ended first: a connect that shows an error box must not be run again by the next look.
    EndWaiting();
    terminalOnly = device.terminalOnly;
    ConnectDevice(*index, device.origin);
    // Listed but not yet ready to open: look again.
    if (!uartTerminal.IsOpen())
        WaitFor(device);
}

QString TForm1::IdleTerminalText() const
{
    return awaitedDevice ? QStringLiteral("waiting for ") + awaitedDevice->caption
                         : QStringLiteral("disconnected");
}
