// SPDX-License-Identifier: MIT
#ifndef RENDERGATE_H
#define RENDERGATE_H

#include <condition_variable>
#include <functional>
#include <mutex>

class QObject;

// Carries a worker's call onto the thread of a context object (the window) and waits until it has
// run. Closing the gate, from the context's thread before the context goes away, drops calls that
// have not run yet and releases their waiters, so no worker waits on a window that is gone.
class RenderGate {
public:
    explicit RenderGate(QObject* context);

    // Returns false when the call was dropped. On the context's own thread it runs at once.
    bool run(const std::function<void()>& call);

    // From the context's thread.
    void close();

private:
    struct Call;
    void deliver(Call& call);

    QObject* const context;
    // Held while posting, so close() can promise that nothing reaches the context after it; apart
    // from the lock of the calls' state, so delivering never waits for a worker's posting.
    std::mutex posting;
    std::mutex mutex;
    std::condition_variable finished;
    bool closed = false; // written under both locks
};

#endif
