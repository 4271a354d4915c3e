// SPDX-License-Identifier: MIT
#include "NetworkPortChannel.h"

#include "OpenMessage.h"
#include "SerialLine.h"
#include "TcpConnect.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;
using Command = TelnetSession::Command;

constexpr std::size_t kChunk = 64 * 1024;
// A flood is taken in a few chunks a call, so a waiting setter or closer gets its turn.
constexpr int kReadRounds = 4;

// SET-CONTROL values.
constexpr uint8_t kFlowNone = 1;
constexpr uint8_t kFlowXonXoff = 2;
constexpr uint8_t kFlowHardware = 3;
constexpr uint8_t kDtrOn = 8;
constexpr uint8_t kDtrOff = 9;
constexpr uint8_t kRtsOn = 11;
constexpr uint8_t kRtsOff = 12;
constexpr uint8_t kFlowDsr = 19;

// Errors after which the socket is still good and the call may be repeated. An interrupted call
// counts too, so a signal does not mark the port as lost.
bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

ZU_STATUS NetworkPortChannel::open(const PortAddress& address, std::shared_ptr<Channel>& channel)
{
    const Clock::time_point deadline = Clock::now() + kOpenWait;
    FileDescriptor socket = connectTcp(address.host, address.port, deadline);
    if (!socket)
        return ZU_DEVICE_NOT_OPENED;
    const bool telnet = address.protocol == PortAddress::Protocol::Rfc2217;
    auto port = std::make_shared<NetworkPortChannel>(std::move(socket),
                                                     telnet ? std::make_unique<TelnetSession>() : nullptr);
    if (telnet)
        port->awaitOpeningRead(deadline);
    if (port->isLost()) {
        // ser2net takes a second client on a port in use, says so and hangs up.
        if (telnet)
            port->keepFirstLine(openMessage());
        return telnet ? ZU_STATUS(ZU_DEVICE_BUSY) : ZU_STATUS(ZU_DEVICE_NOT_OPENED);
    }
    channel = std::move(port);
    return ZU_OK;
}

NetworkPortChannel::NetworkPortChannel(FileDescriptor socket, std::unique_ptr<TelnetSession> session)
    : socket_(std::move(socket)), session_(std::move(session))
{
}

void NetworkPortChannel::awaitOpeningRead(Clock::time_point deadline)
{
    {
        std::lock_guard lock(sendMutex_);
        sendQueued(deadline);
    }
    std::lock_guard lock(receiveMutex_);
    for (;;) {
        {
            std::lock_guard state(stateMutex_);
            if (session_->comPort() != TelnetSession::ComPort::Asked && session_->openingRead())
                return;
        }
        const int wait = remainingMilliseconds(deadline);
        if (wait == 0 || isLost())
            return;
        receive(std::chrono::milliseconds(wait));
    }
}

void NetworkPortChannel::receive(std::chrono::milliseconds wait)
{
    {
        // A full queue waits for the reader; meanwhile TCP holds the server back.
        std::unique_lock lock(stateMutex_);
        if (waiting() >= kMaxQueued) {
            received_.wait_for(lock, wait, [this] { return waiting() < kMaxQueued; });
            return;
        }
    }
    pollfd event{socket_.get(), POLLIN, 0};
    if (poll(&event, 1, static_cast<int>(wait.count())) <= 0)
        return;
    receiveBuffer_.resize(kChunk);
    for (int round = 0; round < kReadRounds; ++round) {
        const ssize_t got = recv(socket_.get(), receiveBuffer_.data(), receiveBuffer_.size(), MSG_DONTWAIT);
        if (got > 0) {
            std::lock_guard lock(stateMutex_);
            // What was read goes; the rest moves to the front only now and then.
            if (queuedStart_ > 0 && queuedStart_ >= queued_.size() / 2) {
                queued_.erase(queued_.begin(), queued_.begin() + std::ptrdiff_t(queuedStart_));
                queuedStart_ = 0;
            }
            if (session_)
                session_->receive(receiveBuffer_.data(), std::size_t(got), queued_);
            else
                queued_.insert(queued_.end(), receiveBuffer_.begin(), receiveBuffer_.begin() + got);
            if (std::size_t(got) < receiveBuffer_.size() || waiting() >= kMaxQueued)
                break;
            continue;
        }
        // The end of the stream or a reset: the server or the connection is gone.
        if (got == 0 || !wouldBlock(errno))
            ended_ = true;
        break;
    }
    received_.notify_all();
    sendQueuedNow();
}

bool NetworkPortChannel::waitWritable(Clock::time_point deadline)
{
    const int wait = remainingMilliseconds(deadline);
    if (wait == 0)
        return false;
    pollfd event{socket_.get(), POLLOUT, 0};
    const int ready = poll(&event, 1, wait);
    if (ready < 0)
        return errno == EINTR;
    if (event.revents & (POLLERR | POLLHUP)) {
        ended_ = true;
        return false;
    }
    return ready > 0;
}

bool NetworkPortChannel::sendQueued(Clock::time_point deadline)
{
    for (;;) {
        {
            std::lock_guard lock(stateMutex_);
            if (!session_ || session_->outbound().empty())
                return true;
            std::vector<uint8_t>& outbound = session_->outbound();
            const ssize_t sent =
                send(socket_.get(), outbound.data(), outbound.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent > 0) {
                outbound.erase(outbound.begin(), outbound.begin() + sent);
                continue;
            }
            if (sent < 0 && !wouldBlock(errno)) {
                ended_ = true;
                return false;
            }
        }
        if (!waitWritable(deadline))
            return false;
    }
}

// Gives up if another thread is sending, and passes a deadline that is already due, so it blocks
// neither on the lock nor on the socket.
void NetworkPortChannel::sendQueuedNow()
{
    std::unique_lock lock(sendMutex_, std::try_to_lock);
    if (lock)
        sendQueued(Clock::now());
}

std::size_t NetworkPortChannel::queuedSize()
{
    std::lock_guard lock(stateMutex_);
    return waiting();
}

bool NetworkPortChannel::isDrained()
{
    // The end is looked at first: bytes queued before it was seen are then counted too.
    return isLost() && queuedSize() == 0;
}

void NetworkPortChannel::keepFirstLine(OpenMessage& message)
{
    std::lock_guard lock(stateMutex_);
    const auto begin = queued_.begin() + std::ptrdiff_t(queuedStart_);
    auto end = std::find_if(begin, queued_.end(), [](uint8_t byte) { return byte == '\r' || byte == '\n'; });
    // A NUL would end the text early anyway.
    end = std::find(begin, begin + std::min<std::ptrdiff_t>(end - begin, OpenMessage::kMaxLength), '\0');
    *std::copy(begin, end, message.text.begin()) = '\0';
}

ZU_STATUS NetworkPortChannel::queueStatus(uint32_t& bytes)
{
    if (isDrained())
        return ZU_DEVICE_LOST;
    if (queuedSize() == 0 && !isLost()) {
        // A setter may be reading the socket for its answer; it passes the bytes on as it goes.
        const Clock::time_point deadline = Clock::now() + kLineWait;
        std::unique_lock lock(receiveMutex_, deadline);
        if (lock && queuedSize() == 0)
            receive(std::chrono::milliseconds(remainingMilliseconds(deadline)));
    }
    if (isDrained())
        return ZU_DEVICE_LOST;
    bytes = static_cast<uint32_t>(std::min<std::size_t>(queuedSize(), UINT32_MAX));
    return ZU_OK;
}

ZU_STATUS NetworkPortChannel::read(uint8_t* buffer, uint32_t size, uint32_t& bytesRead)
{
    if (isDrained())
        return ZU_DEVICE_LOST;
    if (size == 0)
        return ZU_OK;
    if (queuedSize() == 0 && !isLost()) {
        std::unique_lock lock(receiveMutex_, std::try_to_lock);
        if (lock)
            receive(std::chrono::milliseconds(0));
    }
    if (isDrained())
        return ZU_DEVICE_LOST;
    std::lock_guard lock(stateMutex_);
    const std::size_t n = std::min<std::size_t>(size, waiting());
    std::memcpy(buffer, queued_.data() + queuedStart_, n);
    queuedStart_ += n;
    if (queuedStart_ == queued_.size()) {
        queued_.clear();
        queuedStart_ = 0;
    }
    bytesRead = static_cast<uint32_t>(n);
    received_.notify_all(); // room again for a receiver held back by a full queue
    return ZU_OK;
}

std::size_t NetworkPortChannel::sendData(const uint8_t* data, std::size_t size)
{
    const uint8_t* out = data;
    std::size_t outSize = size;
    if (session_) {
        encoded_.clear();
        TelnetSession::escape(data, size, encoded_);
        out = encoded_.data();
        outSize = encoded_.size();
    }
    const ssize_t sent = send(socket_.get(), out, outSize, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent <= 0) {
        if (sent < 0 && !wouldBlock(errno))
            ended_ = true;
        return 0;
    }
    if (!session_)
        return std::size_t(sent);
    // The data bytes whose encoding went out whole; a doubled IAC cut in two is finished by the
    // session's queue, which goes out before anything else.
    std::size_t encodedEnd = 0;
    std::size_t taken = 0;
    while (taken < size && encodedEnd < std::size_t(sent)) {
        encodedEnd += data[taken] == Telnet::kIac ? 2 : 1;
        ++taken;
    }
    if (encodedEnd > std::size_t(sent)) {
        std::lock_guard lock(stateMutex_);
        std::vector<uint8_t>& outbound = session_->outbound();
        outbound.insert(outbound.begin(), Telnet::kIac);
    }
    return taken;
}

ZU_STATUS NetworkPortChannel::write(const uint8_t* data, uint32_t size, uint32_t& bytesWritten)
{
    if (isLost())
        return ZU_DEVICE_LOST;
    // After a request for bit-bang the caller's bytes would be pin states, so they are refused
    // until setBitMode gets ZU_BITMODE_RESET.
    if (bitBangAsked_)
        return ZU_NOT_SUPPORTED;
    std::lock_guard lock(sendMutex_);
    const Clock::time_point deadline = Clock::now() + kLineWait;
    // bytesWritten is both progress and result, so it must come in as 0. The queue is emptied
    // before each chunk, as a half-sent IAC has to be completed first. The deadline limits waiting
    // only: while the socket keeps taking data, the loop goes on.
    while (bytesWritten < size && !isLost() && sendQueued(deadline)) {
        const std::size_t sent =
            sendData(data + bytesWritten, std::min<std::size_t>(size - bytesWritten, kChunk));
        bytesWritten += static_cast<uint32_t>(sent);
        if (sent == 0 && !waitWritable(deadline))
            break;
    }
    // A server that does not read is a stall, not a failure: the caller sends the rest again.
    return isLost() ? ZU_STATUS(ZU_DEVICE_LOST) : ZU_STATUS(ZU_OK);
}

ZU_STATUS NetworkPortChannel::exchange(Command command, const std::vector<uint8_t>& value, ZU_STATUS refused)
{
    if (isLost())
        return ZU_DEVICE_LOST;
    if (!session_)
        return ZU_OK;
    std::lock_guard settings(settingsMutex_);
    if (closing_.load())
        return ZU_NO_ANSWER;
    {
        std::lock_guard lock(stateMutex_);
        if (session_->comPort() != TelnetSession::ComPort::Accepted)
            return ZU_NOT_SUPPORTED;
        if (!session_->request(command, value))
            return ZU_IO_ERROR;
    }
    {
        std::lock_guard lock(sendMutex_);
        sendQueued(Clock::now() + kLineWait);
    }
    const Clock::time_point deadline = Clock::now() + kAnswerWait;
    for (;;) {
        {
            std::lock_guard lock(stateMutex_);
            if (const std::optional<std::vector<uint8_t>>& reply = session_->reply()) {
                const bool granted = TelnetSession::grants(command, value, *reply);
                session_->settle();
                return granted ? ZU_STATUS(ZU_OK) : refused;
            }
        }
        const int left = remainingMilliseconds(deadline);
        if (isLost() || left == 0 || closing_.load()) {
            std::lock_guard lock(stateMutex_);
            session_->settle();
            // ser2net says nothing to the lines of a pseudo-terminal, nor to 1.5 stop bits.
            return isLost() ? ZU_STATUS(ZU_DEVICE_LOST) : ZU_STATUS(ZU_NO_ANSWER);
        }
        const auto wait = std::min(kLineWait, std::chrono::milliseconds(left));
        std::unique_lock receiving(receiveMutex_, std::try_to_lock);
        if (receiving) {
            receive(wait);
        } else {
            // Whoever reads the socket tells of what came.
            std::unique_lock lock(stateMutex_);
            received_.wait_for(lock, wait);
        }
        sendQueuedNow();
    }
}

ZU_STATUS NetworkPortChannel::exchangeByte(Command command, uint8_t value)
{
    return exchange(command, {value}, ZU_NOT_SUPPORTED);
}

ZU_STATUS NetworkPortChannel::setBaudRate(uint32_t baud)
{
    const std::vector<uint8_t> value{uint8_t(baud >> 24), uint8_t(baud >> 16), uint8_t(baud >> 8),
                                     uint8_t(baud)};
    return exchange(TelnetSession::kSetBaudRate, value, ZU_INVALID_BAUD_RATE);
}

ZU_STATUS NetworkPortChannel::setDataCharacteristics(uint8_t wordLength, uint8_t stopBits, uint8_t parity)
{
    // The arguments index these tables unchecked, so they must already be in range: wordLength 0
    // to 3, parity 0 to 4, stopBits 0 to 2. For example 1, 0, 2 (word length, stop bits, parity)
    // sends 7 bits, 1 stop bit and even parity.
    constexpr uint8_t kSizes[] = {8, 7, 6, 5};
    constexpr uint8_t kParities[] = {1, 2, 3, 4, 5}; // none, odd, even, mark, space
    constexpr uint8_t kStopSizes[] = {1, 3, 2};      // 1, 1.5, 2
    // Each part is its own command; the first refusal is the answer, the others still go.
    ZU_STATUS status = exchangeByte(TelnetSession::kSetDataSize, kSizes[wordLength]);
    for (const ZU_STATUS next : {exchangeByte(TelnetSession::kSetParity, kParities[parity]),
                                 exchangeByte(TelnetSession::kSetStopSize, kStopSizes[stopBits])}) {
        if (status == ZU_OK)
            status = next;
    }
    return status;
}

ZU_STATUS NetworkPortChannel::setFlowControl(uint16_t flow, uint8_t xoffChar, uint8_t xonChar)
{
    constexpr uint8_t kFlows[] = {kFlowNone, kFlowHardware, kFlowDsr, kFlowXonXoff};
    // The option has no way to name other flow characters.
    if (session_ && flow == ZU_FLOW_XON_XOFF &&
        (xoffChar != SerialLine::kXoff || xonChar != SerialLine::kXon))
        return isLost() ? ZU_STATUS(ZU_DEVICE_LOST) : ZU_STATUS(ZU_NOT_SUPPORTED);
    return exchangeByte(TelnetSession::kSetControl, kFlows[flow]);
}

ZU_STATUS NetworkPortChannel::setRts(bool on)
{
    return exchangeByte(TelnetSession::kSetControl, on ? kRtsOn : kRtsOff);
}

ZU_STATUS NetworkPortChannel::setDtr(bool on)
{
    return exchangeByte(TelnetSession::kSetControl, on ? kDtrOn : kDtrOff);
}

// Asks the server nothing: it reports the state the session already holds. A state of 0x31 gives
// 0x30, CTS and DSR, with the change bit dropped.
ZU_STATUS NetworkPortChannel::modemStatus(uint32_t& status)
{
    if (isLost())
        return ZU_DEVICE_LOST;
    if (!session_)
        return ZU_NOT_SUPPORTED;
    std::lock_guard lock(stateMutex_);
    if (session_->comPort() != TelnetSession::ComPort::Accepted)
        return ZU_NOT_SUPPORTED;
    // Not "not supported": the lines may yet be told, and a caller would stop asking.
    const std::optional<uint8_t> state = session_->modemState();
    if (!state)
        return ZU_IO_ERROR;
    // The low half holds which lines changed since the notice before.
    status = *state & (ZU_MODEM_CTS | ZU_MODEM_DSR | ZU_MODEM_RI | ZU_MODEM_CD);
    return ZU_OK;
}

ZU_STATUS NetworkPortChannel::setBreak(bool on)
{
    // Raw TCP has no way to send one; taken in silence it would pass for sent.
    if (!session_)
        return ZU_NOT_SUPPORTED;
    return exchangeByte(TelnetSession::kSetControl, on ? TelnetSession::kBreakOn : TelnetSession::kBreakOff);
}

// The request is remembered even though it is refused, and that is what makes write reject data
// afterwards.
ZU_STATUS NetworkPortChannel::setBitMode(uint8_t /*mask*/, uint8_t mode)
{
    if (isLost())
        return ZU_DEVICE_LOST;
    // Control bytes must never go out as serial data.
    bitBangAsked_ = mode != ZU_BITMODE_RESET;
    return mode == ZU_BITMODE_RESET ? ZU_OK : ZU_NOT_SUPPORTED;
}

ZU_STATUS NetworkPortChannel::getBitMode(uint8_t& /*pins*/)
{
    return isLost() ? ZU_DEVICE_LOST : ZU_NOT_SUPPORTED;
}

// Drops the received bytes not yet read and wakes a receiver held back by a full queue. The
// connection, the line settings and the commands still to be sent stay as they are.
ZU_STATUS NetworkPortChannel::reset()
{
    if (isLost())
        return ZU_DEVICE_LOST;
    std::lock_guard lock(stateMutex_);
    queued_.clear();
    queuedStart_ = 0;
    received_.notify_all();
    return ZU_OK;
}

ZU_STATUS NetworkPortChannel::setLatencyTimer(uint8_t milliseconds)
{
    if (isLost())
        return ZU_DEVICE_LOST;
    // Kept only to be handed back by getLatencyTimer; the waits in receive do not depend on it.
    latency_ = milliseconds;
    return ZU_OK;
}

ZU_STATUS NetworkPortChannel::getLatencyTimer(uint8_t& milliseconds)
{
    if (isLost())
        return ZU_DEVICE_LOST;
    milliseconds = latency_;
    return ZU_OK;
}

// Closes the socket without taking the receive lock, so it relies on every other call having
// returned. Otherwise a thread could still be polling a descriptor number that the system has
// given to something else.
ZU_STATUS NetworkPortChannel::close()
{
    if (!isLost()) {
        // Commands still queued go out if the server takes them soon.
        std::lock_guard lock(sendMutex_);
        sendQueued(Clock::now() + kCloseDrain);
    }
    socket_.reset();
    return isLost() ? ZU_DEVICE_LOST : ZU_OK;
}
