// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "BreakHold.h"
#include "FormquarnUi.h"
#include "LineSignals.h"
#include "LineWatch.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Bits of the control byte; RESET and PROG are driven low while asserted.
constexpr std::uint8_t kSpySelect = 0x01;
constexpr std::uint8_t kResetHigh = 0x02;
constexpr std::uint8_t kProgHigh = 0x04;

} // namespace

void TForm1::SetBoardControlsEnabled(bool enabled)
{
    ui->buttonAssertReset->setEnabled(enabled);
    ui->buttonAssertProg->setEnabled(enabled);
    ui->buttonEnableSPY->setEnabled(enabled);
    ui->buttonEnableUART->setEnabled(enabled);
}

void TForm1::onButtonBoardChange()
{
    UpdateBoardControl();
}

// In SPY mode the two boxes are disabled but keep their ticks, which still decide their bits.
void TForm1::UpdateBoardControl()
{
    std::uint8_t control = 0;
    const bool normalUart = ui->buttonEnableUART->isChecked();
    ui->buttonAssertProg->setEnabled(normalUart);
    ui->buttonAssertReset->setEnabled(normalUart);
    if (!normalUart)
        control |= kSpySelect;
    if (!ui->buttonAssertProg->isChecked())
        control |= kProgHigh;
    if (!ui->buttonAssertReset->isChecked())
        control |= kResetHigh;
    if (uartBoard.IsOpen() == 1) {
        std::uint32_t written = 0;
        uartBoard.Write(&control, 1, written);
    }
}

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
