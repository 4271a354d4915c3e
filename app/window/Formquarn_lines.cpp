// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "BreakHold.h"
#include "FormquarnUi.h"
#include "LineSignals.h"
#include "LineWatch.h"

#include <QToolButton>

void TForm1::StartLineWatch()
{
    lineWatch->start([this](std::uint32_t& lines) { return uartTerminal.GetModemStatus(lines); });
    ui->buttonSendBreak->setEnabled(true);
}

// Runs on every tick of the timer while disconnected: only a change touches a widget.
void TForm1::StopLineWatch()
{
    lineWatch->stop();
    // The line is never left in break, and the channel is still open here.
    breakHold->release();
    ui->lineSignals->showDisconnected();
    if (ui->buttonSendBreak->isEnabled())
        ui->buttonSendBreak->setEnabled(false);
}

void TForm1::buttonSendBreakClick()
{
    breakHold->send();
    FocusActiveView();
}
