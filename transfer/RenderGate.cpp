#include "RenderGate.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <memory>

struct RenderGate::Call {
    std::function<void()> function;
    bool done = false;
    bool ran = false;
};

RenderGate::RenderGate(QObject* context) : context(context) {}

bool RenderGate::run(std::function<void()> call)
{
    if (QThread::currentThread() == context->thread()) {
        call();
        return true;
    }
    auto pending = std::make_shared<Call>();
    pending->function = std::move(call);
    std::unique_lock lock(mutex);
    if (closed)
        return false;
    // Posting under the lock: close() takes it too, so once it returns nothing new reaches the
    // context, and what was posted before is either run here or removed with the context.
    QMetaObject::invokeMethod(
        context,
        [this, pending] {
            {
                std::lock_guard guard(mutex);
                if (closed)
                    return;
            }
            pending->function();
            std::lock_guard guard(mutex);
            pending->ran = true;
            pending->done = true;
            finished.notify_all();
        },
        Qt::QueuedConnection);
    finished.wait(lock, [&] { return pending->done || closed; });
    return pending->ran;
}

void RenderGate::close()
{
    std::lock_guard lock(mutex);
    closed = true;
    finished.notify_all();
}
