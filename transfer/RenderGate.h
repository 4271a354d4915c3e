// SPDX-License-Identifier: MIT
#ifndef RENDERGATE_H
#define RENDERGATE_H

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class QObject;

// Carries a worker's call onto the thread of a context object (the window) and waits until it has
// run. Closing the gate, from the context's thread before the context goes away, drops calls that
// have not run yet and releases their waiters, so no worker waits on a window that is gone.
class RenderGate {
public:
    // failed runs on the context's thread, inside the handler of a call's failure, once the
    // waiting worker has been released.
    RenderGate(QObject* context, std::function<void()> failed);

    // Each connection's receive worker takes a generation of its own. A call of an earlier
    // generation that is not on its way yet is dropped from then on, so it can never follow a
    // call of the new one.
    std::uint64_t newGeneration();

    // Returns false when the call was dropped or failed. On the context's own thread it runs at
    // once.
    bool run(std::uint64_t generation, const std::function<void()>& call);

    // From the context's thread.
    void close();

private:
    struct Call;
    void deliver(Call& call);

    QObject* const context;
    const std::function<void()> failed;
    // Held while posting, so close() and newGeneration() can promise that nothing of the past
    // reaches the context after them; apart from the lock of the calls' state, so delivering never
    // waits for a worker's posting.
    std::mutex posting;
    std::uint64_t generation = 0; // under posting
    std::mutex mutex;
    std::condition_variable finished;
    bool closed = false; // written under both locks
};

#endif
