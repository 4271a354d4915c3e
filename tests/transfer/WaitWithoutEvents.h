// SPDX-License-Identifier: MIT
#ifndef WAITWITHOUTEVENTS_H
#define WAITWITHOUTEVENTS_H

#include <QThread>

// Waits for a worker to bring something about without running the UI's event loop, so the
// window's 1 ms watch timer cannot step in and disconnect meanwhile.
template <typename Condition> bool waitWithoutEvents(Condition condition)
{
    for (int i = 0; i < 5000 && !condition(); ++i)
        QThread::msleep(1);
    return condition();
}

#endif
