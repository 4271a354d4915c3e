// SPDX-License-Identifier: MIT
#ifndef BREAKHOLD_H
#define BREAKHOLD_H

#include "ZUkqio.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// Holds the line in break for kHold, then releases it, without blocking the thread it runs on:
// the release comes from a timer.
class BreakHold : public QObject {
    Q_OBJECT
public:
    // Sets the channel's break on or off.
    using SetBreak = std::function<ZU_STATUS(bool on)>;
    static constexpr std::chrono::milliseconds kHold{250};

    explicit BreakHold(SetBreak setBreak, QObject* parent = nullptr);
    // A break still held ends with its holder.
    ~BreakHold() override;

    // Starts a break unless one is held; a channel that refuses it holds nothing.
    void send();
    // Ends a held break now, before its time (the connection is closing).
    void release();
    bool isHeld() const { return timer_.isActive(); }

signals:
    void heldChanged(bool held);

private:
    void end();

    SetBreak setBreak_;
    QTimer timer_;
};

#endif
