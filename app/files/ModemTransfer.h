// SPDX-License-Identifier: MIT
#ifndef MODEMTRANSFER_H
#define MODEMTRANSFER_H

#include "ReceiveTap.h"
#include "SendSource.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class ModemEngine;
class ReceiveRoute;
class SendPath;

// Runs a protocol engine on the connection: it owns the outgoing stream (nothing else is sent
// meanwhile) and the incoming one (the views see none of it), feeds the engine the far end's bytes
// and the time that passed, and sends what the engine answers.
class ModemTransfer : public QObject, public SendSource, public ReceiveTap {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTickInterval{100};
    // Longer than a 1K block takes at 9600 baud, which may be on its way ahead of the cancel.
    static constexpr std::chrono::milliseconds kCancelWait{1500};

    // sendPath and route outlive the transfer, which takes both streams until it is destroyed.
    ModemTransfer(std::unique_ptr<ModemEngine> engine, SendPath& sendPath, ReceiveRoute& route);
    // Stops a transfer still running (the far end is told, if the line is still there) and gives
    // both streams back.
    ~ModemTransfer() override;

    const ModemEngine& engine() const { return *engine_; }
    // The line is about to close: stops the engine and waits, a short while at most, until the
    // device has taken the cancel, which the destructor would offer only once the line is gone.
    void cancel();

    qint64 take(std::uint8_t* into, qint64 room, std::uint32_t buffered) override;
    bool done(std::uint32_t buffered) const override;
    void received(const ReceivedBlock& block) override;

signals:
    // The engine has ended and the device has taken its last bytes; emitted once.
    void ended();
    // The engine has bytes to send.
    void outgoingReady();

private:
    void tick();
    // Once the engine has ended and its last bytes are out.
    void reportEnd();
    void collect();
    void giveBackHeld();

    const std::unique_ptr<ModemEngine> engine_;
    SendPath& sendPath;
    ReceiveRoute& route;
    std::vector<std::uint8_t> pending;
    QTimer ticker;
    QElapsedTimer clock;
    bool endReported = false;
    // What the far end said after the engine's end, held until the end is told: the device may
    // not yet have counted our last bytes as taken when its answer comes.
    struct HeldBlock {
        std::vector<std::uint8_t> bytes;
        std::chrono::system_clock::time_point readAt;
    };
    std::vector<HeldBlock> held;
};

#endif
