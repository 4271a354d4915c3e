// SPDX-License-Identifier: MIT
#include "ConsoleParser.h"

#include <pthread.h>

namespace {

// The screen lock is let go between slices, so a paint never waits behind a whole flood.
constexpr qsizetype kSlice = 16 * 1024;

} // namespace

// The worker starts inside the initialiser list, so it has to stay the last member: run() uses the
// mutexes, the queue and the screen at once.
ConsoleParser::ConsoleParser(int rows, int columns, std::function<void()> parsed)
    : screen(rows, columns), parsed(std::move(parsed)), worker([this] { run(); })
{
}

ConsoleParser::~ConsoleParser()
{
    {
        const std::lock_guard lock(queueMutex);
        // Set under the mutex, or the worker could test it, miss the notify and sleep on while
        // join() waits.
        stopping = true;
    }
    queueChanged.notify_all();
    worker.join();
}

void ConsoleParser::feed(const char* bytes, qsizetype count)
{
    {
        const std::lock_guard lock(queueMutex);
        incoming.append(bytes, count);
    }
    // All are woken, because the worker and settled() wait on the same condition.
    queueChanged.notify_all();
}

ConsoleParser::Access ConsoleParser::access()
{
    return Access(screenMutex, screen);
}

ConsoleParser::Access ConsoleParser::settled()
{
    std::unique_lock lock(queueMutex);
    queueChanged.wait(lock, [this] { return incoming.isEmpty() && !busy; });
    lock.unlock();
    return access();
}

void ConsoleParser::run()
{
    pthread_setname_np(pthread_self(), "consoleParser");
    QByteArray taken;
    std::unique_lock lock(queueMutex);
    for (;;) {
        queueChanged.wait(lock, [this] { return stopping || !incoming.isEmpty(); });
        if (stopping)
            return;
        std::swap(taken, incoming);
        // Set under the same lock as the swap, so settled() never finds an empty queue while taken
        // is still being parsed.
        busy = true;
        lock.unlock();
        for (qsizetype offset = 0; offset < taken.size(); offset += kSlice) {
            const std::lock_guard screenLock(screenMutex);
            screen.write(taken.constData() + offset, std::size_t(std::min(kSlice, taken.size() - offset)));
        }
        taken.truncate(0);
        // Called with neither lock held, and only if no earlier note is still unacknowledged.
        if (!notePending.exchange(true))
            parsed();
        lock.lock();
        busy = false;
        queueChanged.notify_all();
    }
}
