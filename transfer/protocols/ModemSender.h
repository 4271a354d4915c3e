// SPDX-License-Identifier: MIT
// Sends one file: XMODEM or XMODEM-1K, or YMODEM as a batch of one. It waits for the receiver's
// first C (CRC-16) or NAK (checksum), sends each block until it is acknowledged, and ends with EOT
// (and for YMODEM the empty block 0 that closes the batch).
#ifndef MODEMSENDER_H
#define MODEMSENDER_H

#include "ModemBlock.h"
#include "ModemEngine.h"

class ModemSource;

class ModemSender : public ModemEngine {
public:
    static constexpr std::chrono::milliseconds kStartWait{60000};
    // Longer than the usual receiver's 10 s before it asks again, so that a lost block is sent once
    // more on its NAK, not twice (on the NAK and on a timeout of ours at the same moment), which
    // would take the second acknowledgement for the next block's.
    static constexpr std::chrono::milliseconds kAckWait{12000};
    // The file is through when the batch's end goes out; its acknowledgement is waited for only so
    // that it does not show as the far end's next words. rb, for one, seldom gets it out, so the
    // wait is short: ample for a USB bridge's latency, not a second more on every send.
    static constexpr std::chrono::milliseconds kBatchEndWait{250};

    // name: the file's name (only its base name goes out); size: what the file holds.
    ModemSender(ModemProtocol protocol, const std::string& name, uint64_t size, ModemSource& source);

private:
    enum class Phase { Start, Header, DataStart, Data, Eot, BatchEndStart, BatchEnd };

    void take(uint8_t byte) override;
    void timeUp() override;
    void started(uint8_t byte);
    void acknowledged();
    void nextBlock();
    void sendBlock();
    void retry(bool answered);

    ModemSource& source_;
    Phase phase_ = Phase::Start;
    ModemBlock::Check check_ = ModemBlock::Check::Crc;
    // The block on the wire, kept for sending again.
    std::vector<uint8_t> block_;
    // Read ahead of the block on the wire, whose data is its first blockData_ bytes.
    std::vector<uint8_t> pending_;
    std::size_t blockData_ = 0;
    std::size_t blocks_ = 0;
    unsigned tries_ = 0;
    bool atEnd_ = false;
};

#endif
