// SPDX-License-Identifier: MIT
#ifndef CONSOLEPARSER_H
#define CONSOLEPARSER_H

#include "ConsoleScreen.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs the console's emulator on a thread of its own, so that a flood costs the UI thread only a
// copy of each block and a paint at the screen's pace, beside the text and hex views it also
// fills. The screen is shared under a lock: the worker takes it for each slice it parses, the UI
// thread for each paint, key and query.
class ConsoleParser {
public:
    // A look at the screen with its lock held.
    class Access {
    public:
        ConsoleScreen* operator->() const { return &screen; }
        ConsoleScreen& operator*() const { return screen; }

    private:
        friend class ConsoleParser;
        Access(std::mutex& mutex, ConsoleScreen& screen) : lock(mutex), screen(screen) {}
        std::unique_lock<std::mutex> lock;
        ConsoleScreen& screen;
    };

    // parsed runs on the worker after a slice has changed the screen; it is not called again
    // until acknowledge() says the change was seen.
    ConsoleParser(int rows, int columns, std::function<void()> parsed);
    ~ConsoleParser();
    ConsoleParser(const ConsoleParser&) = delete;
    ConsoleParser& operator=(const ConsoleParser&) = delete;

    // Bytes from the device, parsed in the order they were fed.
    void feed(const char* bytes, qsizetype count);
    // The screen as it stands now, while the worker may still hold bytes back.
    Access access();
    // The screen after everything fed so far.
    Access settled();
    void acknowledge() { notePending.store(false); }

private:
    void run();

    std::mutex screenMutex;
    ConsoleScreen screen;
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    QByteArray incoming;
    bool busy = false;
    bool stopping = false;
    const std::function<void()> parsed;
    std::atomic<bool> notePending{false};
    std::thread worker;
};

#endif
