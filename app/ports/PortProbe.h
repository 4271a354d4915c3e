// SPDX-License-Identifier: MIT
#ifndef PORTPROBE_H
#define PORTPROBE_H

#include "Uart.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// Opens a listed port on a thread of its own and sends it its line settings there, so that the one
// asking (a connect or the reconnect's look, on the UI thread) never waits on the network: a
// network port is listed whether or not anything answers at its address, opening one may wait for
// an unreachable host, and each setting waits for the server's answer.
class PortProbe {
public:
    // ended runs on the look's thread as each look ends.
    explicit PortProbe(std::function<void()> ended = {});
    PortProbe(const PortProbe&) = delete;
    PortProbe& operator=(const PortProbe&) = delete;
    // Cancels a look in progress and waits for it, which the library bounds.
    ~PortProbe();

    // Starts a look for the port of this description with these settings, unless one runs. What an
    // earlier look opened and nobody took is closed.
    bool start(const std::string& description, const CUart::LineSettings& settings);
    bool looking() const { return !lookEnded.load(); }
    // The channel, open and set, that the last look opened, once it has ended, when it was for this
    // description; none otherwise.
    std::unique_ptr<CUart> take(const std::string& description);
    // The channel as take gives it; else starts a look when none runs. Never waits.
    std::unique_ptr<CUart> opened(const std::string& description, const CUart::LineSettings& settings);
    // The look in progress sends no further setting, closes what it opened, and hands nothing out.
    void cancel() { cancelled.store(true); }
    // Why the last look's open failed: its status, and what the library said of it (a busy
    // server's words, or why a network port could not be reached); status 0 when it opened.
    struct Refusal {
        ZU_STATUS status = ZU_OK;
        std::string said;
    };
    const Refusal& refusal() const { return lookRefusal; }

private:
    const std::function<void()> ended;
    std::thread look;
    // Written by the look, read after it has ended; lookEnded tells when.
    std::string lookedFor;
    CUart::LineSettings lookSettings;
    std::unique_ptr<CUart> lookOpened;
    Refusal lookRefusal;
    std::atomic<bool> lookEnded{true};
    std::atomic<bool> cancelled{false};
};

#endif
