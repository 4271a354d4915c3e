// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FormquarnUi.h"
#include "SendBar.h"
#include "SendPath.h"
#include "SendPathOutlet.h"
#include "TransferWorkers.h"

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
