// SPDX-License-Identifier: MIT
#ifndef TRANSFERRIG_H
#define TRANSFERRIG_H

#include "Quarnthread.h"
#include "SendPath.h"
#include "TerminalRenderer.h"
#include "TerminalView.h"
#include "TransferWorkers.h"
#include "Uart.h"

#include <QPointer>

// The data path's rooms wired as the window wires them, without a window: the terminal channel,
// its workers, the send path into the transmit worker and the renderer of both views.
struct TransferRig {
    CUart uartTerminal;
    QPointer<TInThread> inThread;
    QPointer<TOutThread> outThread;
    int useCrLf = 0;
    ReadClock readClock = &std::chrono::system_clock::now;
    QObject context;
    TerminalView memoText;
    TerminalView memoHex;
    TerminalRenderer render{memoText, memoHex, useCrLf, readClock};
    SendPath sendPath;
    TransferWorkers workers{uartTerminal,
                            inThread,
                            outThread,
                            &context,
                            [this](const ReceivedBlock& block) { render.received(block); },
                            readClock,
                            [] {}};

    // The window's size, so the views wrap as they do there.
    TransferRig()
    {
        memoText.resize(760, 330);
        memoHex.resize(760, 330);
    }

    void StartThreads()
    {
        workers.start();
        sendPath.attach(outThread);
    }

    void StopThreads()
    {
        workers.stop();
        sendPath.detach();
    }
};

#endif
