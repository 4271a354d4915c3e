// SPDX-License-Identifier: MIT
#include "ReceiveRoute.h"

ReceiveRoute::ReceiveRoute(ReceiveTap& views) : views(views) {}

void ReceiveRoute::addTap(ReceiveTap& tap)
{
    taps.push_back(&tap);
}

void ReceiveRoute::divert(ReceiveTap* taker)
{
    this->taker = taker;
}

void ReceiveRoute::giveBack(const ReceivedBlock& rest)
{
    // The taker is not consulted here, so it can hand back a rest while it is still set without
    // getting the same bytes again.
    for (ReceiveTap* tap : taps)
        tap->received(rest);
    views.received(rest);
}

void ReceiveRoute::deliver(const ReceivedBlock& block)
{
    if (taker)
        taker->received(block);
    else
        giveBack(block);
}
