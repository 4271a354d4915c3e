// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "ConsolePage.h"
#include "FormquarnUi.h"
#include "ReceiveRoute.h"
#include "SendBar.h"
#include "SendPath.h"
#include "SendPathOutlet.h"
#include "TerminalRenderer.h"
#include "TransferWorkers.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

// Passes the window's receive, display, hold and console calls on to the objects that carry them
// out. StartThreads and StopThreads form a pair around a connection: the first starts the workers
// and then gives the send path and send bar their way out, and the second stops the workers and
// takes both away again.
void TForm1::ReceiveBlock(const ReceivedBlock& block)
{
    receiveRoute->deliver(block);
}

void TForm1::DisplayReceived(const std::uint8_t* bytes, std::int32_t count)
{
    render->display(bytes, count, readClock());
}

void TForm1::DisplayReceived(const std::uint8_t* bytes, std::int32_t count,
                             std::chrono::system_clock::time_point readAt)
{
    render->display(bytes, count, readAt);
}

void TForm1::DisplayEcho(std::uint8_t byte)
{
    render->echo(byte);
}

void TForm1::AppendByte(std::uint8_t byte)
{
    render->appendByte(byte);
}

void TForm1::buttonHoldToggled(bool down)
{
    render->setHolding(down);
    console->setHolding(down);
    UpdateHoldStatus();
}

void TForm1::UpdateHoldStatus()
{
    ui->timerHoldStatus->stop();
    // Visibility follows the renderer's own state and not the button's, so setHolding has to run
    // before this.
    ui->statusHold->setVisible(render->isHolding());
    if (render->isHolding())
        ui->statusHold->setText(render->holdStatusText());
}

void TForm1::StartThreads()
{
    transferWorkers->start();
    sendPath->attach(outThread);
    ui->sendBar->setOutlet(sendBarOutlet.get());
}

void TForm1::StopThreads()
{
    transferWorkers->stop();
    ui->sendBar->setOutlet(nullptr);
    // What was typed or pasted for this connection must not go out on the next one.
    sendPath->detach();
}

void TForm1::menuConsolePageClick()
{
    console->setShown(ui->menuConsolePage->isChecked());
    FocusActiveView();
}

void TForm1::ShowConsolePage()
{
    // The handler reads the tick, so it has to be set before the call.
    ui->menuConsolePage->setChecked(true);
    menuConsolePageClick();
}

void TForm1::ConsoleSend(const QByteArray& bytes)
{
    // Without an output thread the bytes are dropped, not kept for a later connection.
    if (!outThread.isNull())
        SendBytes(bytes);
}
