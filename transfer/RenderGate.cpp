// SPDX-License-Identifier: MIT
#include "RenderGate.h"

#include "HappensBefore.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <utility>

// Lives on the waiting caller's stack: a block is handed over thousands of times a second, so the
// hand-over allocates nothing of its own.
struct RenderGate::Call {
    const std::function<void()>& function;
    bool done = false;
    bool ran = false;
};

RenderGate::RenderGate(QObject* context, std::function<void()> failed)
    : context(context), failed(std::move(failed))
{
}

std::uint64_t RenderGate::newGeneration()
{
    std::lock_guard lock(posting);
    return ++generation;
}

bool RenderGate::run(std::uint64_t callerGeneration, const std::function<void()>& function)
{
    Call call{function};
    const bool onContextThread = QThread::currentThread() == context->thread();
    {
        std::lock_guard lock(posting);
        if (closed || callerGeneration != generation)
            return false;
        // Posted events reach the context in the order they were posted: a call posted under the
        // current generation is ahead of every call of the next one.
        if (!onContextThread)
            QMetaObject::invokeMethod(
                context,
                [posted = Posted(std::pair(this, &call))] {
                    const auto [gate, postedCall] = posted.get();
                    gate->deliver(*postedCall);
                },
                Qt::QueuedConnection);
    }
    if (onContextThread) {
        deliver(call);
        return call.ran;
    }
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return call.done || closed; });
    return call.ran;
}

void RenderGate::deliver(Call& call)
{
    {
        std::lock_guard lock(mutex);
        // A closed gate has released the caller, whose call is gone with its stack.
        if (closed)
            return;
    }
    const auto release = [&](bool ran) {
        {
            std::lock_guard lock(mutex);
            call.ran = ran;
            call.done = true;
        }
        // Outside the lock, so the woken caller does not run straight into it.
        finished.notify_all();
    };
    // Only the context's thread closes the gate, and it is busy here: the call stays valid until
    // it is released.
    try {
        call.function();
    } catch (...) {
        // Nothing may unwind into the event loop that delivered the call, and the worker must not
        // wait for a call that will never end.
        release(false);
        try {
            failed();
        } catch (...) {
            // A failure that cannot even be shown leaves nothing more to do.
        }
        return;
    }
    release(true);
}

void RenderGate::close()
{
    {
        std::scoped_lock lock(posting, mutex);
        closed = true;
    }
    finished.notify_all();
}
