// SPDX-License-Identifier: MIT
// A network port opened as a channel: a TCP connection, speaking telnet with the COM-PORT-OPTION
// (rfc2217://) or carrying bytes as they are (socket://). It waits as a serial port does: on the
// socket, never long; a connection closed or reset marks the channel lost for good, once what
// came before the end has been read.
#ifndef NETWORKPORTCHANNEL_H
#define NETWORKPORTCHANNEL_H

#include "Channel.h"
#include "FileDescriptor.h"
#include "OpenMessage.h"
#include "PortAddress.h"
#include "TelnetSession.h"
#include "TimedMutex.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class NetworkPortChannel : public Channel {
public:
    // Connects and, for RFC 2217, learns whether the server takes the COM-PORT-OPTION, all within
    // kOpenWait; a server that does not take it serves as a raw port. A server that ends the
    // connection meanwhile is busy: what it said is left in openMessage().
    static ZU_STATUS open(const PortAddress& address, std::shared_ptr<Channel>& channel);

    // session is null for raw TCP.
    NetworkPortChannel(FileDescriptor socket, std::unique_ptr<TelnetSession> session);

    ZU_STATUS queueStatus(uint32_t& bytes) override;
    ZU_STATUS read(uint8_t* buffer, uint32_t size, uint32_t& bytesRead) override;
    ZU_STATUS write(const uint8_t* data, uint32_t size, uint32_t& bytesWritten) override;
    ZU_STATUS setBaudRate(uint32_t baud) override;
    ZU_STATUS setDataCharacteristics(uint8_t wordLength, uint8_t stopBits, uint8_t parity) override;
    ZU_STATUS setFlowControl(uint16_t flow, uint8_t xoffChar, uint8_t xonChar) override;
    ZU_STATUS setRts(bool on) override;
    ZU_STATUS setDtr(bool on) override;
    ZU_STATUS setBitMode(uint8_t mask, uint8_t mode) override;
    ZU_STATUS getBitMode(uint8_t& pins) override;
    ZU_STATUS reset() override;
    ZU_STATUS setLatencyTimer(uint8_t milliseconds) override;
    ZU_STATUS getLatencyTimer(uint8_t& milliseconds) override;
    // The lines of the server's last modem-state notice; 4 until the first comes.
    ZU_STATUS modemStatus(uint32_t& status) override;
    ZU_STATUS setBreak(bool on) override;
    void closing() override { closing_.store(true); }
    ZU_STATUS close() override;

    static constexpr std::chrono::seconds kOpenWait{3};
    // A command the server has not answered within this long answers ZU_NO_ANSWER.
    static constexpr std::chrono::milliseconds kAnswerWait{1000};

private:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kLineWait{20};
    static constexpr std::chrono::milliseconds kCloseDrain{200};
    // Bytes nobody reads stay with the server beyond this, held back by TCP itself.
    static constexpr std::size_t kMaxQueued = 1 << 20;

    // Waits up to wait for the socket to have something, then takes what it has; the caller holds
    // receiveMutex_.
    void receive(std::chrono::milliseconds wait);
    // False when the time is up or the connection is gone.
    bool waitWritable(Clock::time_point deadline);
    // Sends what of data the socket takes now; returns how many data bytes went. The caller holds
    // sendMutex_.
    std::size_t sendData(const uint8_t* data, std::size_t size);
    std::size_t queuedSize();
    std::size_t waiting() const { return queued_.size() - queuedStart_; } // under stateMutex_
    // Sends what the session has queued until done or the deadline; the caller holds sendMutex_.
    // False when something is left.
    bool sendQueued(Clock::time_point deadline);
    // Sends what the session has queued without waiting, unless a writer is busy (it sends it).
    void sendQueuedNow();
    // Until the server has told about the COM-PORT-OPTION and read the opening, or has gone.
    void awaitOpeningRead(Clock::time_point deadline);
    // The first line of what came, as the message of a busy server.
    void keepFirstLine(OpenMessage& message);
    // Sends one COM-PORT-OPTION command and waits for its answer: 0 when the server granted it,
    // refused when it answered otherwise, ZU_NO_ANSWER when it said nothing in time. The setting
    // calls of a raw port succeed and change nothing; those of a telnet port without the option
    // are not supported.
    ZU_STATUS exchange(TelnetSession::Command command, const std::vector<uint8_t>& value, ZU_STATUS refused);
    ZU_STATUS exchangeByte(TelnetSession::Command command, uint8_t value);
    // The connection is over: nothing more goes out. What came before its end is still read.
    bool isLost() const { return ended_.load(); }
    // Over, and every byte that came before the end has been read.
    bool isDrained();

    FileDescriptor socket_;
    std::unique_ptr<TelnetSession> session_;
    TimedMutex receiveMutex_;  // one reader of the socket at a time
    std::mutex sendMutex_;     // one writer to it
    std::mutex settingsMutex_; // one command and its answer at a time
    std::mutex stateMutex_;    // the session and the queue; never held while waiting on the socket
    std::condition_variable received_;
    // Data bytes for the reader: those before queuedStart_ were read already.
    std::vector<uint8_t> queued_;
    std::size_t queuedStart_ = 0;
    std::vector<uint8_t> receiveBuffer_; // the receiver's
    std::vector<uint8_t> encoded_;       // the writer's
    std::atomic<bool> ended_{false};
    // The handle is closing: a setting waits for no answer.
    std::atomic<bool> closing_{false};
    std::atomic<bool> bitBangAsked_{false};
    std::atomic<uint8_t> latency_{16};
};

#endif
