// SPDX-License-Identifier: MIT
#include "BreakHold.h"

#include <utility>

// Keeps a break's whole state in one single-shot timer: send() arms it, and its timeout or
// release() leads to end().
BreakHold::BreakHold(SetBreak setBreak, QObject* parent) : QObject(parent), setBreak_(std::move(setBreak))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kHold);
    connect(&timer_, &QTimer::timeout, this, &BreakHold::end);
}

BreakHold::~BreakHold()
{
    release();
}

void BreakHold::send()
{
    if (isHeld() || setBreak_(true) != ZU_OK)
        return;
    timer_.start();
    emit heldChanged(true);
}

void BreakHold::release()
{
    if (!isHeld())
        return;
    // Stopping first makes isHeld() false before heldChanged(false) goes out, and keeps the
    // timeout from ending the break again.
    timer_.stop();
    end();
}

void BreakHold::end()
{
    setBreak_(false);
    emit heldChanged(false);
}
