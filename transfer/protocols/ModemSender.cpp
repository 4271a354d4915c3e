// SPDX-License-Identifier: MIT
#include "ModemSender.h"

#include "ModemSource.h"
#include "YmodemHeader.h"

#include <algorithm>

namespace {

// Less than this left goes out in 128-byte blocks: the receiver gets the same padded length as
// from 128-byte blocks alone, with fewer blocks on the wire.
constexpr std::size_t kLongBlockAbove = ModemBlock::kLongSize - ModemBlock::kShortSize;

} // namespace

// Sends a file as a sequence of phases, each moved on by the receiver's replies in take() or by
// silence in timeUp(). XMODEM goes from Start to Data to Eot; YMODEM adds a header before the data
// and an empty block after the EOT, each preceded by a wait for a request. block_ keeps what was
// sent last, so that retry() can repeat it unchanged, while pending_ holds file data until it is
// acknowledged. A source error or too many tries end the transfer.
ModemSender::ModemSender(ModemProtocol protocol, const std::string& name, uint64_t size, ModemSource& source)
    : ModemEngine(protocol), source_(source)
{
    fileName_ = name.substr(name.find_last_of('/') + 1);
    size_ = size;
    setDeadline(kStartWait);
}

void ModemSender::take(uint8_t byte)
{
    if (farEndCancels(byte)) {
        fail("The receiver cancelled", false);
        return;
    }
    const bool ack = byte == ModemBlock::kAck;
    const bool nak = byte == ModemBlock::kNak;
    const bool poll = byte == ModemBlock::kCrcRequest || nak;
    switch (phase_) {
    case Phase::Start:
        if (poll)
            started(byte);
        break;
    case Phase::DataStart:
        if (poll)
            nextBlock();
        break;
    case Phase::BatchEndStart:
        if (poll) {
            const std::vector<uint8_t> empty(ModemBlock::kShortSize, 0);
            block_.clear();
            ModemBlock::frame(0, empty.data(), empty.size(), empty.size(), check_, 0, block_);
            phase_ = Phase::BatchEnd;
            tries_ = 1;
            sendBlock();
            // Must follow sendBlock(), which sets the longer kAckWait.
            setDeadline(kBatchEndWait);
        }
        break;
    case Phase::BatchEnd:
        if (ack)
            finish();
        else if (nak)
            retry(true);
        else
            finishBefore();
        break;
    case Phase::Header:
    case Phase::Data:
    case Phase::Eot:
        if (ack)
            acknowledged();
        else if (nak)
            retry(true);
        break;
    }
}

void ModemSender::started(uint8_t byte)
{
    // The first request decides the check for the whole transfer; a later C or NAK does not change
    // it.
    check_ = byte == ModemBlock::kCrcRequest ? ModemBlock::Check::Crc : ModemBlock::Check::Sum;
    if (protocol() != ModemProtocol::Ymodem) {
        nextBlock();
        return;
    }
    const std::vector<uint8_t> header = YmodemHeader{fileName_, size_}.encode();
    block_.clear();
    ModemBlock::frame(0, header.data(), header.size(), header.size(), check_, 0, block_);
    phase_ = Phase::Header;
    tries_ = 1;
    sendBlock();
}

void ModemSender::acknowledged()
{
    switch (phase_) {
    case Phase::Header:
        // The ACK alone does not release the data; the receiver's request must follow. A repeated
        // ACK is ignored in this phase.
        phase_ = Phase::DataStart;
        setDeadline(kAckWait);
        break;
    case Phase::Data:
        // Counted only once acknowledged, so repeats do not add up, and before nextBlock() clears
        // blockData_.
        bytes_ += blockData_;
        nextBlock();
        break;
    case Phase::Eot:
        if (protocol() == ModemProtocol::Ymodem) {
            phase_ = Phase::BatchEndStart;
            setDeadline(kAckWait);
        } else {
            finish();
        }
        break;
    default:
        break;
    }
}

void ModemSender::nextBlock()
{
    // Drops the acknowledged data; before the first block blockData_ is 0 and nothing goes.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(blockData_));
    blockData_ = 0;
    // Filled up to 1024 bytes even for short blocks, so that the choice of block size below knows
    // how much is left.
    if (pending_.size() < ModemBlock::kLongSize && !atEnd_) {
        const std::size_t have = pending_.size();
        const std::size_t wanted = ModemBlock::kLongSize - have;
        pending_.resize(ModemBlock::kLongSize);
        std::string error;
        const std::size_t got = source_.read(pending_.data() + have, wanted, error);
        if (!error.empty()) {
            fail("The file could not be read: " + error);
            return;
        }
        pending_.resize(have + std::min(got, wanted));
        // A file of exactly 1024 bytes fills the first read, so the end shows only when the next
        // one gives 0.
        atEnd_ = got < wanted;
    }
    tries_ = 1;
    block_.clear();
    if (pending_.empty()) {
        phase_ = Phase::Eot;
        block_.push_back(ModemBlock::kEot);
        sendBlock();
        return;
    }
    // By XMODEM-1K, 1100 bytes go as one block of 1024 and, for the 76 left, one of 128 with 52
    // bytes of padding. A rest of 897 still takes a long block, 896 takes seven short ones.
    const bool longBlock = protocol() != ModemProtocol::Xmodem && pending_.size() > kLongBlockAbove;
    const std::size_t blockSize = longBlock ? ModemBlock::kLongSize : ModemBlock::kShortSize;
    blockData_ = std::min(pending_.size(), blockSize);
    ++blocks_;
    // The cast wraps the number: block 256 goes out as 0.
    ModemBlock::frame(static_cast<uint8_t>(blocks_), pending_.data(), blockData_, blockSize, check_,
                      ModemBlock::kPadding, block_);
    phase_ = Phase::Data;
    sendBlock();
}

void ModemSender::sendBlock()
{
    outgoing().insert(outgoing().end(), block_.begin(), block_.end());
    setDeadline(kAckWait);
}

void ModemSender::retry(bool answered)
{
    // tries_ is 1 after the first sending, so a block goes out at most ten times. A YMODEM header
    // is reported as block 0, since blocks_ has not moved yet.
    if (tries_ >= kMaxTries) {
        const std::string where = phase_ == Phase::Eot        ? "the end of the file"
                                  : phase_ == Phase::BatchEnd ? "the end of the batch"
                                                              : "block " + std::to_string(blocks_);
        fail(answered ? "The receiver refused " + where + " " + std::to_string(kMaxTries) + " times"
                      : "No answer after " + std::to_string(kMaxTries) + " tries at " + where);
        return;
    }
    ++tries_;
    // The receiver's NAK of the first EOT is YMODEM's way of making sure; no retry.
    if (!(answered && phase_ == Phase::Eot && tries_ == 2))
        countRetry();
    sendBlock();
}

void ModemSender::timeUp()
{
    switch (phase_) {
    case Phase::Start:
        fail("No answer from the receiver in " + std::to_string(kStartWait.count() / 1000) + " s");
        break;
    // The EOT was acknowledged before this phase, so silence here still counts as success.
    case Phase::BatchEnd:
        finish();
        break;
    // Passing a C through take() runs the same step as a real request; check_ stays as it was,
    // since only the Start phase sets it.
    case Phase::DataStart:
    case Phase::BatchEndStart:
        // Its C got lost: the receiver takes the block it waits for anyway.
        take(ModemBlock::kCrcRequest);
        break;
    default:
        retry(false);
        break;
    }
}
