// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FormquarnUi.h"

#include <QAction>
#include <QTimer>
#include <csignal>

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
    if (!awaitedDevice && !awaitedName)
        return;
    ui->timerReconnect->stop();
    awaitedDevice.reset();
    awaitedName.reset();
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
    if (awaitedName) {
        if (ConnectNamed(*awaitedName))
            EndWaiting();
        return;
    }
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
    if (awaitedDevice || awaitedName)
        return QStringLiteral("waiting for ") + (awaitedDevice ? awaitedDevice->caption : *awaitedName);
    return connectNotice.isEmpty() ? QStringLiteral("disconnected") : connectNotice;
}

void TForm1::SignalRaised(int signalNumber)
{
    if (signalNumber == SIGUSR1) {
        // A flasher takes the device now: nothing connects it again before SIGUSR2.
        if (connectedDevice || awaitedDevice)
            releasedDevice = connectedDevice ? connectedDevice : awaitedDevice;
        buttonDisconnectClick();
        return;
    }
    const std::optional<DeviceIdentity> device = connectedDevice ? connectedDevice : releasedDevice;
    if (!device)
        return;
    EndWaiting();
    releasedDevice.reset();
    const std::optional<std::uint32_t> index = FindDevice(uartList, *device);
    if (!index) {
        if (ui->connectTypeReconnect->isChecked())
            WaitFor(*device);
        else
            releasedDevice = device;
        UpdateStatusBar();
        return;
    }
    terminalOnly = device->terminalOnly;
    ShowConnectType();
    ConnectDevice(index, device->origin);
}
