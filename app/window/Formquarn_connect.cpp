// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FileStreams.h"
#include "FormquarnUi.h"
#include "MenuEntryTag.h"
#include "OutsideText.h"
#include "RibbonPager.h"
#include "TerminalRenderer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr std::uint32_t kControlChannelOffset = 3;
constexpr std::uint8_t kControlLinesMask = 0x07;
// Ticks before the timer starts refreshing the status bar.
constexpr std::int32_t kQuietTicks = 100;

} // namespace

void TForm1::menuButtonBigMenuSubItemClick(const QAction* entry)
{
    EndWaiting();
    const MenuEntryTag tag = MenuEntryTag::decode(entry->data());
    terminalOnly = tag.terminalOnly ? 1 : 0;
    // Only the "Connect Quarn" entries show a board's caption.
    ConnectDevice(NamedDevice(*entry, tag.index, !tag.terminalOnly), ConnectOrigin::ApplicationMenu);
}

void TForm1::menuConnectPopupItemClick(const QAction* entry)
{
    EndWaiting();
    ConnectDevice(NamedDevice(*entry, static_cast<std::uint32_t>(entry->data().toInt()), false),
                  ConnectOrigin::Dropdown);
}

void TForm1::ConnectDevice(std::optional<std::uint32_t> index, ConnectOrigin origin)
{
    if (const std::optional<std::uint32_t> opened = OpenDataChannel(index))
        ServeDataChannel(*opened, origin);
    FinishConnect(index, origin);
}

std::optional<std::uint32_t> TForm1::OpenDataChannel(std::optional<std::uint32_t> index)
{
    CloseConnection();
    const std::uint32_t count = uartTerminal.EnumerateDevices();
    if (!index)
        return std::nullopt;
    const std::uint32_t location = uartList.GetLocationId(*index);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (uartTerminal.GetLocationId(i) == location && uartTerminal.OpenDevice(i) == 0) {
            // Whatever ends this connect, even a failure, the next tick shows the open channel.
            WakeTimer1();
            return i;
        }
    }
    return std::nullopt;
}

void TForm1::ServeDataChannel(std::uint32_t opened, ConnectOrigin origin)
{
    // A baud text that is no number fails here: the connect ends with the channel open and no
    // workers.
    ApplyUartSettings();
    setWindowTitle(OutsideText::shownBytes(uartTerminal.GetDescription(opened).get()));
    ui->tbPager->setCaption(windowTitle());
    StartThreads();
    StartLineWatch();
    connectedDevice = DeviceIdentity{DeviceCaption(uartTerminal, opened), terminalOnly, origin};
}

void TForm1::FinishConnect(std::optional<std::uint32_t> index, ConnectOrigin origin)
{
    const bool fromApplicationMenu = origin == ConnectOrigin::ApplicationMenu;
    if (fromApplicationMenu)
        SetBoardControlsEnabled(false);

    if (terminalOnly == 0 && index) {
        const std::uint32_t controlCount = uartBoard.EnumerateDevices();
        const std::uint32_t controlLocation =
            fromApplicationMenu ? uartTerminal.GetLocationId(*index + kControlChannelOffset)
                                : uartList.GetLocationId(*index + kControlChannelOffset);
        const std::uint32_t first = fromApplicationMenu ? 0 : kControlChannelOffset;
        for (std::uint32_t j = first; j < controlCount; ++j) {
            if (uartBoard.GetLocationId(j) != controlLocation || !OpenControlChannel(j))
                continue;
            ui->buttonEnableSPY->setEnabled(true);
            ui->buttonEnableUART->setEnabled(true);
            UpdateBoardControl();
            break;
        }
    }

    ui->buttonDisconnect->show();
    ui->buttonConnect->hide();
    UpdateStatusBar();
    FocusActiveView();
}

// A channel that refuses bit-bang mode cannot drive the lines (a tty, for one): it counts as a
// control channel that did not open, so no widget pretends to control the board.
bool TForm1::OpenControlChannel(std::uint32_t index)
{
    if (uartBoard.OpenDevice(index) != 0)
        return false;
    if (uartBoard.SetBitMode(kControlLinesMask, ZU_BITMODE_ASYNC_BITBANG) == 0)
        return true;
    uartBoard.CloseDevice();
    return false;
}

void TForm1::CloseConnection()
{
    const bool wasOpen = uartTerminal.IsOpen() || uartBoard.IsOpen();
    const bool connected = !outThread.isNull();
    StopLineWatch();
    StopThreads();
    uartTerminal.CloseDevice();
    uartBoard.CloseDevice();
    connectedDevice.reset();
    // The rest of a file being sent is not for the next connection.
    if (connected)
        StopFileStream(FileKind::Send);
    // Not every caller refreshes the panels afterwards.
    if (wasOpen)
        WakeTimer1();
    render->restartColours();
    RestartLogEscapes();
}

void TForm1::buttonDisconnectClick()
{
    EndWaiting();
    Disconnect();
}

// The timer's disconnect: unlike the user's, it leaves a wait for a lost device going.
void TForm1::Disconnect()
{
    CloseConnection();
    // The timer runs this on every tick while disconnected: touch the buttons only when
    // their state changes, so an idle window does no layout or painting.
    if (!ui->buttonDisconnect->isHidden())
        ui->buttonDisconnect->hide();
    if (ui->buttonConnect->isHidden()) {
        ui->buttonConnect->show();
        FocusActiveView();
    }
    UpdateStatusBar();
}

void TForm1::menuButtonBigDisconnect()
{
    buttonDisconnectClick();
}

void TForm1::Timer1Timer()
{
    const std::int32_t callsBefore = statusCalls;
    if (!uartTerminal.IsOpen()) {
        NoticeLostConnection();
        Disconnect();
    }
    // The counter only has to tell the first ticks apart; stopping it there keeps it from
    // overflowing after a few weeks of running.
    if (timerTicks <= kQuietTicks) {
        ++timerTicks;
        return;
    }
    UpdateStatusBar();
    // Once the refresh counter has gone round in a tick, every panel is current. Until something
    // they show changes, further ticks would change nothing: the timer rests, and the next
    // refresh from elsewhere, or the receive worker closing the channel, wakes it. An open file
    // keeps it going, since its byte count is shown.
    const bool everyPanelRebuilt = statusCalls < callsBefore;
    if (everyPanelRebuilt && !logFile && !receiveFile && !sendFile) {
        ui->Timer1->stop();
        timerResting = true;
    }
}

void TForm1::WakeTimer1()
{
    if (!timerResting)
        return;
    timerResting = false;
    ui->Timer1->start();
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // Esc is the window's only while no control has the focus; a key that a focused control
    // leaves unhandled bubbles up here too, and is not meant for the window.
    const QWidget* focus = QApplication::focusWidget();
    if (event->key() == Qt::Key_Escape && (focus == nullptr || focus == this)) {
        buttonDisconnectClick();
        event->accept();
        return;
    }
    // Scroll Lock is a lock key, which Qt never lets be a shortcut; whatever has the focus passes
    // it on, and it toggles "Hold" from anywhere in the window.
    if (event->key() == Qt::Key_ScrollLock) {
        ui->buttonHold->toggle();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    EndWaiting();
    CloseConnection();
    QMainWindow::closeEvent(event);
}
