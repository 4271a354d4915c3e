// SPDX-License-Identifier: MIT
#include "ModemReceiver.h"

#include "ModemSink.h"
#include "YmodemHeader.h"

#include <algorithm>

// Gathers bytes into blocks, checks them and answers with an ACK, a repeat request or a cancel.
// take() waits for a start byte and then collects until blockLength_ is reached; blockArrived()
// routes the block by its number to the header or data step, which passes it to the sink before
// acknowledging. The first request is queued right here, so the host has something to send before
// any byte comes in. One deadline serves both the next request and the silence limit.
ModemReceiver::ModemReceiver(ModemProtocol protocol, ModemSink& sink) : ModemEngine(protocol), sink_(sink)
{
    block_.reserve(ModemBlock::kHeaderSize + ModemBlock::kLongSize + 2);
    poll();
}

void ModemReceiver::poll()
{
    // The requests at 0, 3 and 6 s are C; the one at 9 s finds polls_ at 3 and changes to NAK.
    // Once a block has started the check stays fixed, as blocks are measured by it.
    if (!started_ && check_ == ModemBlock::Check::Crc && polls_ >= kCrcPolls)
        check_ = ModemBlock::Check::Sum;
    ++polls_;
    send(pollByte());
    actionAt_ = now() + kPollInterval;
    arm();
}

void ModemReceiver::expectBlock(std::chrono::milliseconds wait)
{
    actionAt_ = now() + wait;
    arm();
}

void ModemReceiver::arm()
{
    // Whichever comes first counts: last heard at 20 s and now 70 s, a wait of 15 s would end at
    // 85 s, but silence ends at 80 s, so the deadline is 10 s away.
    setDeadline(std::min(actionAt_, lastHeard_ + kSilenceLimit) - now());
}

uint64_t ModemReceiver::awaitedBlock() const
{
    return awaitsHeader() ? 0 : blocks_ + 1;
}

uint8_t ModemReceiver::pollByte() const
{
    return check_ == ModemBlock::Check::Crc ? ModemBlock::kCrcRequest : ModemBlock::kNak;
}

void ModemReceiver::take(uint8_t byte)
{
    // Inside a block every byte is content, even one that equals CAN or EOT, so this comes before
    // the control bytes are looked at.
    if (blockLength_ > 0) {
        block_.push_back(byte);
        if (block_.size() == blockLength_)
            blockArrived();
        return;
    }
    if (farEndCancels(byte)) {
        fail("The sender cancelled", false);
        return;
    }
    if (byte == ModemBlock::kSoh || byte == ModemBlock::kStx) {
        started_ = true;
        lastHeard_ = now();
        block_.assign(1, byte);
        // A long block with CRC takes 3 + 1024 + 2 = 1029 bytes, a short one with checksum 3 + 128
        // + 1 = 132.
        blockLength_ = ModemBlock::kHeaderSize + ModemBlock::dataSize(byte) + ModemBlock::checkSize(check_);
        expectBlock(kBlockWait);
    } else if (byte == ModemBlock::kEot) {
        lastHeard_ = now();
        endOfFile();
    }
    // Anything else is noise on the line.
}

void ModemReceiver::blockArrived()
{
    blockLength_ = 0;
    const std::size_t dataSize = block_.size() - ModemBlock::kHeaderSize - ModemBlock::checkSize(check_);
    if (!ModemBlock::isIntact(block_.data(), dataSize, check_)) {
        askAgain();
        return;
    }
    const uint8_t number = block_[1];
    const uint8_t* data = block_.data() + ModemBlock::kHeaderSize;
    // Numbers wrap at 256: after 255 data blocks the next one carries 0. Only awaitsHeader() tells
    // it from a header block.
    if (awaitsHeader() ? number == 0 : number == static_cast<uint8_t>(blocks_ + 1)) {
        if (awaitsHeader())
            headerArrived(data, dataSize);
        else
            dataArrived(data, dataSize);
    } else if (!awaitsHeader() && number == static_cast<uint8_t>(blocks_)) {
        // Our acknowledgement got lost and the sender tries again; block 0 asks for the data anew.
        send(ModemBlock::kAck);
        if (number == 0 && protocol() == ModemProtocol::Ymodem)
            send(pollByte());
        expectBlock();
    } else {
        fail("Block " + std::to_string(awaitedBlock()) + " was awaited, but block number " +
             std::to_string(number) + " came");
    }
}

void ModemReceiver::headerArrived(const uint8_t* data, std::size_t size)
{
    YmodemHeader header;
    std::string problem;
    if (!YmodemHeader::decode(data, size, header, problem)) {
        fail("The file name sent is not usable: " + problem);
        return;
    }
    if (header.endsBatch()) {
        send(ModemBlock::kAck);
        finish();
        return;
    }
    fileName_ = header.name;
    size_ = header.size;
    bytes_ = 0;
    // Opened before the ACK, so the sender is not told to go on with a file that has no place to
    // go.
    const std::string error = sink_.open(header.name, header.size);
    if (!error.empty()) {
        fail(error);
        return;
    }
    inFile_ = true;
    eotSeen_ = false;
    blocks_ = 0;
    tries_ = 0;
    // The ACK settles block 0 and the request after it starts the data; the sender waits for them
    // in this order.
    send(ModemBlock::kAck);
    send(pollByte());
    expectBlock();
}

void ModemReceiver::dataArrived(const uint8_t* data, std::size_t size)
{
    eotSeen_ = false;
    // With a size of 1000, seven blocks of 128 give 896 and the eighth keeps 104. Later blocks
    // keep nothing but are still acknowledged. bytes_ thus stays within size_, and the subtraction
    // cannot wrap.
    const std::size_t kept =
        size_ ? static_cast<std::size_t>(std::min<uint64_t>(size, *size_ - bytes_)) : size;
    if (kept > 0) {
        const std::string error = sink_.write(data, kept);
        if (!error.empty()) {
            fail(error);
            return;
        }
    }
    bytes_ += kept;
    ++blocks_;
    tries_ = 0;
    send(ModemBlock::kAck);
    expectBlock();
}

void ModemReceiver::endOfFile()
{
    if (protocol() == ModemProtocol::Ymodem) {
        if (!inFile_) {
            // A repeat of the EOT already acknowledged.
            if (fileName_.empty())
                return;
            send(ModemBlock::kAck);
            poll();
            return;
        }
        if (!eotSeen_) {
            // YMODEM makes sure of the end, since noise can look like an EOT.
            eotSeen_ = true;
            send(ModemBlock::kNak);
            expectBlock();
            return;
        }
    }
    send(ModemBlock::kAck);
    closeFile();
    // A failed close has already replaced the queued ACK with the cancel, so nothing more may be
    // sent.
    if (!isRunning())
        return;
    if (protocol() != ModemProtocol::Ymodem) {
        finish();
        return;
    }
    inFile_ = false;
    blocks_ = 0;
    tries_ = 0;
    poll();
}

void ModemReceiver::closeFile()
{
    const std::string error = sink_.close();
    if (!error.empty())
        fail(error);
}

void ModemReceiver::askAgain()
{
    // After a timeout this drops a half-collected block, and the next byte is again looked at as a
    // possible start byte.
    block_.clear();
    blockLength_ = 0;
    countRetry();
    if (++tries_ >= kMaxTries) {
        fail("Block " + std::to_string(awaitedBlock()) + " did not come through after " +
             std::to_string(kMaxTries) + " tries");
        return;
    }
    const bool polling = awaitsHeader() || (protocol() == ModemProtocol::Ymodem && blocks_ == 0);
    send(polling ? pollByte() : ModemBlock::kNak);
    expectBlock();
}

void ModemReceiver::timeUp()
{
    if (now() - lastHeard_ >= kSilenceLimit) {
        fail("Nothing usable came from the sender for " + std::to_string(kSilenceLimit.count() / 1000) +
             " s");
    } else if (now() < actionAt_) {
        arm();
    } else if (!started_) {
        poll();
    } else {
        askAgain();
    }
}
