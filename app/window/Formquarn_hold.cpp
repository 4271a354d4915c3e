// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FormquarnUi.h"
#include "TerminalRenderer.h"

#include <QLabel>
#include <QTimer>

// Passes the hold button's state to the renderer, then shows or hides the hold status by what the
// renderer itself reports.
void TForm1::buttonHoldToggled(bool down)
{
    render->setHolding(down);
    UpdateHoldStatus();
}

void TForm1::UpdateHoldStatus()
{
    ui->timerHoldStatus->stop();
    ui->statusHold->setVisible(render->isHolding());
    if (render->isHolding())
        ui->statusHold->setText(render->holdStatusText());
}
