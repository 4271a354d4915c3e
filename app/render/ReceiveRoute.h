// SPDX-License-Identifier: MIT
#ifndef RECEIVEROUTE_H
#define RECEIVEROUTE_H

#include "ReceiveTap.h"

#include <vector>

// The road of every received block, on the UI thread: first each tap, in the order they were
// added, then the views. Taps see every block before the views, so nothing that holds the views
// back delays them. While a taker is set (a protocol transfer that owns the incoming stream), it
// gets the blocks alone: neither the taps nor the views see any.
class ReceiveRoute {
public:
    // views outlives the route.
    explicit ReceiveRoute(ReceiveTap& views);

    // tap outlives the route.
    void addTap(ReceiveTap& tap);
    // Null gives the blocks back to the views.
    void divert(ReceiveTap* taker);

    void deliver(const ReceivedBlock& block);
    // The rest of a block the taker did not want (the far end's words after a transfer): on to the
    // taps and the views, as if no taker were set.
    void giveBack(const ReceivedBlock& rest);

private:
    ReceiveTap& views;
    ReceiveTap* taker = nullptr;
    std::vector<ReceiveTap*> taps;
};

#endif
