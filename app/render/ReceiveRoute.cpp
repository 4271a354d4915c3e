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

void ReceiveRoute::deliver(const ReceivedBlock& block)
{
    for (ReceiveTap* tap : taps)
        tap->received(block);
    (taker ? *taker : views).received(block);
}
