// SPDX-License-Identifier: MIT
#ifndef RECEIVETAP_H
#define RECEIVETAP_H

#include "ReceivedBlock.h"

// Where a received block goes on the UI thread. A ReceiveRoute hands each block to its taps in
// the order they were added, then to the views; the file streams are the first tap, and a
// console page or a share client would be further ones.
class ReceiveTap {
public:
    virtual ~ReceiveTap() = default;
    // The bytes are only valid during the call.
    virtual void received(const ReceivedBlock& block) = 0;
};

#endif
