// SPDX-License-Identifier: MIT
// Receives by XMODEM (128- and 1024-byte blocks alike) or a YMODEM batch. It asks with C for CRC-16,
// every 3 s, and after three unanswered tries with NAK for the checksum; acknowledges each intact
// block and asks again for a damaged or late one. YMODEM files are cut to the size their block 0
// gives; XMODEM keeps the padding, which the protocol cannot tell from data.
#ifndef MODEMRECEIVER_H
#define MODEMRECEIVER_H

#include "ModemBlock.h"
#include "ModemEngine.h"

class ModemSink;

class ModemReceiver : public ModemEngine {
public:
    static constexpr std::chrono::milliseconds kPollInterval{3000};
    static constexpr unsigned kCrcPolls = 3;
    static constexpr std::chrono::milliseconds kSilenceLimit{60000};
    static constexpr std::chrono::milliseconds kBlockWait{10000};
    // Between blocks the sender's own retry comes first: a NAK at the same moment
    // would have it send the block twice and take the second acknowledgement for the next block.
    static constexpr std::chrono::milliseconds kNextBlockWait{15000};

    ModemReceiver(ModemProtocol protocol, ModemSink& sink);

private:
    void take(uint8_t byte) override;
    void timeUp() override;
    void blockArrived();
    void headerArrived(const uint8_t* data, std::size_t size);
    void dataArrived(const uint8_t* data, std::size_t size);
    void endOfFile();
    void closeFile();
    void askAgain();
    void poll();
    void expectBlock(std::chrono::milliseconds wait = kNextBlockWait);
    void arm();
    bool awaitsHeader() const { return protocol() == ModemProtocol::Ymodem && !inFile_; }
    uint64_t awaitedBlock() const;
    // C while in CRC-16 mode, else NAK: what asks for a block 0 or the first data block.
    uint8_t pollByte() const;

    ModemSink& sink_;
    ModemBlock::Check check_ = ModemBlock::Check::Crc;
    // The block being collected, and the length it will have; 0 between blocks.
    std::vector<uint8_t> block_;
    std::size_t blockLength_ = 0;
    // Until the first block starts, the receiver asks at the poll interval.
    bool started_ = false;
    unsigned polls_ = 0;
    bool inFile_ = false;
    bool eotSeen_ = false;
    // Data blocks taken in this file, and tries at the next block.
    uint64_t blocks_ = 0;
    unsigned tries_ = 0;
    Clock actionAt_{0};
    // When the sender last sent something that made sense.
    Clock lastHeard_{0};
};

#endif
