// SPDX-License-Identifier: MIT
#include "RenderGate.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

// Lives on the waiting caller's stack: a block is handed over thousands of times a second, so the
// hand-over allocates nothing of its own.
struct RenderGate::Call {
    const std::function<void()>& function;
    bool done = false;
};

RenderGate::RenderGate(QObject* context) : context(context) {}

bool RenderGate::run(const std::function<void()>& function)
{
    if (QThread::currentThread() == context->thread()) {
        function();
        return true;
    }
    Call call{function};
    {
        std::lock_guard lock(posting);
        if (closed)
            return false;
        QMetaObject::invokeMethod(
            context, [this, &call] { deliver(call); }, Qt::QueuedConnection);
    }
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return call.done || closed; });
    return call.done;
}

void RenderGate::deliver(Call& call)
{
    {
        std::lock_guard lock(mutex);
        // A closed gate has released the caller, whose call is gone with its stack.
        if (closed)
            return;
    }
    // Only the context's thread closes the gate, and it is busy here: the call stays valid.
    call.function();
    {
        std::lock_guard lock(mutex);
        call.done = true;
    }
    // Outside the lock, so the woken caller does not run straight into it.
    finished.notify_all();
}

void RenderGate::close()
{
    {
        std::scoped_lock lock(posting, mutex);
        closed = true;
    }
    finished.notify_all();
}
