// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "SendPath.h"
#include "TransferWorkers.h"

void TForm1::StartThreads()
{
    transferWorkers->start();
    sendPath->attach(outThread);
}

void TForm1::StopThreads()
{
    transferWorkers->stop();
    // What was typed or pasted for this connection must not go out on the next one.
    sendPath->detach();
}
