// SPDX-License-Identifier: MIT
// The kernel's termios2 gives any baud rate through BOTHER; glibc's <termios.h> would clash with it,
// so this file speaks to the tty through ioctls alone.
#include "SerialPortChannel.h"

#include "OpenMessage.h"
#include "SerialLine.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Drives a tty through ioctls and non-blocking reads and writes. open() takes the port in a fixed
// order: check that it is a tty, lock it, make it raw, then set the exclusive flag. Later changes
// of speed, framing or flow control go through change(), which writes the settings, reads them
// back and restores the earlier ones if the driver did not take them. Errors that mean a gone
// device set lost_, which the other calls test first and which is never cleared. close() releases
// a break, drains briefly and gives the port back.
struct StandardSpeed {
    uint32_t baud;
    unsigned code;
};

// Rates with a code of their own are set by that code, so tools that know only codes show them.
constexpr StandardSpeed kStandardSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

constexpr tcflag_t kLineFlags = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS;
constexpr tcflag_t kSoftwareFlowFlags = IXON | IXOFF | IXANY;
constexpr unsigned kDefaultBaud = 9600;

// A rate in the table takes its own code, such as B115200 for 115200; one that is missing, such as
// 250000, keeps BOTHER, and the kernel then reads the number from c_ospeed.
void setSpeed(termios2& line, uint32_t baud)
{
    unsigned code = BOTHER;
    for (const StandardSpeed& speed : kStandardSpeeds) {
        if (speed.baud == baud)
            code = speed.code;
    }
    // The input speed follows the output speed when its own field is zero.
    line.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= code;
    line.c_ispeed = baud;
    // Filled in for coded rates too, since sameLine() compares this number and not the code.
    line.c_ospeed = baud;
}

// Switches off whatever would alter, swallow or act on a byte: otherwise 0x0D could arrive as
// 0x0A, 0x11 vanish as XON and 0x03 raise a signal.
void makeRaw(termios2& line)
{
    line.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | INPCK | kSoftwareFlowFlags);
    line.c_oflag &= ~OPOST;
    line.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    line.c_cflag &= ~kLineFlags;
    line.c_cflag |= CS8 | CREAD | CLOCAL;
    // With VMIN 0 an empty line could make read() return 0, which this channel takes for a
    // hang-up; with 1 a non-blocking read gives EAGAIN instead.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    setSpeed(line, kDefaultBaud);
}

// The ioctl can succeed although the driver left out a part it lacks, so this compares what the
// setters change. The rate only has to be near, since a divided clock often cannot hit it exactly.
bool sameLine(const termios2& wanted, const termios2& got)
{
    return (wanted.c_cflag & kLineFlags) == (got.c_cflag & kLineFlags) &&
           (wanted.c_iflag & kSoftwareFlowFlags) == (got.c_iflag & kSoftwareFlowFlags) &&
           wanted.c_cc[VSTART] == got.c_cc[VSTART] && wanted.c_cc[VSTOP] == got.c_cc[VSTOP] &&
           SerialLine::SameBaud(wanted.c_ospeed, got.c_ospeed);
}

// The open message says why in the system's words.
ZU_STATUS busy()
{
    keepOpenMessage("another program holds it");
    return ZU_DEVICE_BUSY;
}

ZU_STATUS notOpened(int error)
{
    keepSystemReason(error);
    return ZU_DEVICE_NOT_OPENED;
}

ZU_STATUS openFailure(int error)
{
    if (error == EBUSY)
        return busy();
    keepSystemReason(error);
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ZU_ACCESS_DENIED;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return ZU_DEVICE_NOT_FOUND;
    default:
        return ZU_DEVICE_NOT_OPENED;
    }
}

int remainingMilliseconds(Clock::time_point deadline)
{
    // Rounded up, so 0.3 ms left gives 1 and not 0, and write() does not give up before its
    // deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

ZU_STATUS SerialPortChannel::open(const std::string& path, std::shared_ptr<Channel>& channel)
{
    // O_NONBLOCK keeps the call from waiting for carrier, and O_NOCTTY keeps the tty from becoming
    // this process's controlling terminal.
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return openFailure(errno);
    termios2 line{};
    if (ioctl(fd.get(), TCGETS2, &line) != 0) {
        keepOpenMessage("not a serial port");
        return ZU_DEVICE_NOT_OPENED;
    }
    // TIOCEXCL does not stop root; the lock keeps out our own other handles and every program that
    // locks the port the same way.
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? busy() : notOpened(errno);
    // Settings are touched only once the lock is held, so a refused open does not disturb the port
    // of whoever holds the lock.
    makeRaw(line);
    if (ioctl(fd.get(), TCSETS2, &line) != 0)
        return notOpened(errno);
    const int descriptor = fd.get();
    auto port = std::make_shared<SerialPortChannel>(std::move(fd));
    // Set last because the flag stays on the tty by itself: no later step can fail and leave the
    // port shut to others.
    if (ioctl(descriptor, TIOCEXCL) != 0)
        return notOpened(errno);
    channel = std::move(port);
    return ZU_OK;
}

SerialPortChannel::SerialPortChannel(FileDescriptor fd) : fd_(std::move(fd)) {}

ZU_STATUS SerialPortChannel::failure(int error, ZU_STATUS otherwise)
{
    // A tty gives these errors once its adapter is unplugged or its line hung up. Any other error
    // returns otherwise and leaves the channel usable.
    if (error == EIO || error == ENXIO || error == ENODEV) {
        lost_ = true;
        return ZU_DEVICE_LOST;
    }
    return otherwise;
}

ZU_STATUS SerialPortChannel::queueStatus(uint32_t& bytes)
{
    if (lost_)
        return ZU_DEVICE_LOST;
    int waiting = 0;
    if (ioctl(fd_.get(), FIONREAD, &waiting) != 0)
        return failure(errno, ZU_IO_ERROR);
    // Bytes already waiting are reported without a check for a hang-up, so they can still be read.
    // An empty queue waits up to 20 ms, which keeps a caller that asks in a loop from spinning; a
    // signal ends the wait early with no bytes reported.
    if (waiting == 0) {
        pollfd event{fd_.get(), POLLIN, 0};
        if (poll(&event, 1, static_cast<int>(kLineWait.count())) < 0 && errno != EINTR)
            return failure(errno, ZU_IO_ERROR);
        if (event.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            lost_ = true;
            return ZU_DEVICE_LOST;
        }
        if ((event.revents & POLLIN) && ioctl(fd_.get(), FIONREAD, &waiting) != 0)
            return failure(errno, ZU_IO_ERROR);
    }
    bytes = static_cast<uint32_t>(waiting);
    return ZU_OK;
}

ZU_STATUS SerialPortChannel::read(uint8_t* buffer, uint32_t size, uint32_t& bytesRead)
{
    if (lost_)
        return ZU_DEVICE_LOST;
    // A read of zero bytes may return 0, which would be taken for a hang-up below.
    if (size == 0)
        return ZU_OK;
    for (;;) {
        const ssize_t got = ::read(fd_.get(), buffer, size);
        if (got > 0) {
            bytesRead = static_cast<uint32_t>(got);
            return ZU_OK;
        }
        if (got == 0) { // end of file: the line was hung up
            lost_ = true;
            return ZU_DEVICE_LOST;
        }
        // Nothing waiting is no error. bytesRead keeps the caller's value, so it has to come in as
        // 0.
        if (errno == EAGAIN)
            return ZU_OK;
        if (errno != EINTR)
            return failure(errno, ZU_IO_ERROR);
    }
}

ZU_STATUS SerialPortChannel::write(const uint8_t* data, uint32_t size, uint32_t& bytesWritten)
{
    if (lost_)
        return ZU_DEVICE_LOST;
    if (bitBangAsked_)
        return ZU_NOT_SUPPORTED;
    // One deadline covers the whole call and progress does not renew it; it is looked at only when
    // the tty takes nothing.
    const Clock::time_point deadline = Clock::now() + kLineWait;
    // bytesWritten is count and offset in one, so it has to come in as 0. With 1000 bytes to send
    // and 600 taken, the next round offers the 400 that start at data + 600.
    while (bytesWritten < size) {
        const ssize_t put = ::write(fd_.get(), data + bytesWritten, size - bytesWritten);
        if (put > 0) {
            bytesWritten += static_cast<uint32_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR)
            return failure(errno, ZU_IO_ERROR);
        const int wait = remainingMilliseconds(deadline);
        if (wait == 0)
            break;
        pollfd event{fd_.get(), POLLOUT, 0};
        if (poll(&event, 1, wait) < 0 && errno != EINTR)
            return failure(errno, ZU_IO_ERROR);
        if (event.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            lost_ = true;
            return ZU_DEVICE_LOST;
        }
    }
    // Stalled by flow control or a far end that does not read: not a failure, the caller keeps
    // what did not go out and tries again.
    return ZU_OK;
}

template <typename Edit> ZU_STATUS SerialPortChannel::change(Edit&& edit, ZU_STATUS refused)
{
    if (lost_)
        return ZU_DEVICE_LOST;
    // Held from the first read to the last check: two setters running at once could otherwise each
    // write back the other's old values.
    std::lock_guard lock(settingsMutex_);
    termios2 before{};
    if (ioctl(fd_.get(), TCGETS2, &before) != 0)
        return failure(errno, ZU_IO_ERROR);
    termios2 wanted = before;
    edit(wanted);
    if (ioctl(fd_.get(), TCSETS2, &wanted) != 0)
        return failure(errno, refused);
    termios2 got{};
    if (ioctl(fd_.get(), TCGETS2, &got) != 0)
        return failure(errno, ZU_IO_ERROR);
    if (!sameLine(wanted, got)) {
        ioctl(fd_.get(), TCSETS2, &before);
        return refused;
    }
    return ZU_OK;
}

ZU_STATUS SerialPortChannel::setBaudRate(uint32_t baud)
{
    return change([baud](termios2& line) { setSpeed(line, baud); }, ZU_INVALID_BAUD_RATE);
}

// wordLength and parity serve as indices, so they must be 0 to 3 and 0 to 4, the parities being
// none, odd, even, mark and space. Word length 1, parity 2 and stop bits 0 give CS7 with PARENB,
// which is 7E1.
ZU_STATUS SerialPortChannel::setDataCharacteristics(uint8_t wordLength, uint8_t stopBits, uint8_t parity)
{
    constexpr tcflag_t kSizes[] = {CS8, CS7, CS6, CS5};
    constexpr tcflag_t kParities[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD, PARENB | CMSPAR};
    constexpr uint8_t kOneAndAHalfStopBits = 1;
    if (lost_)
        return ZU_DEVICE_LOST;
    if (stopBits == kOneAndAHalfStopBits)
        return ZU_NOT_SUPPORTED;
    return change(
        [&](termios2& line) {
            line.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
            line.c_cflag |= kSizes[wordLength] | kParities[parity] | (stopBits == 0 ? 0 : CSTOPB);
        },
        ZU_NOT_SUPPORTED);
}

ZU_STATUS SerialPortChannel::setFlowControl(uint16_t flow, uint8_t xoffChar, uint8_t xonChar)
{
    if (lost_)
        return ZU_DEVICE_LOST;
    if (flow == ZU_FLOW_DTR_DSR)
        return ZU_NOT_SUPPORTED;
    return change(
        [&](termios2& line) {
            // Both kinds are cleared first, so a switch from one to the other does not leave the
            // two active; a flow value not named below ends up as none.
            line.c_cflag &= ~CRTSCTS;
            line.c_iflag &= ~kSoftwareFlowFlags;
            if (flow == ZU_FLOW_RTS_CTS)
                line.c_cflag |= CRTSCTS;
            if (flow == ZU_FLOW_XON_XOFF) {
                line.c_iflag |= IXON | IXOFF;
                line.c_cc[VSTOP] = xoffChar;
                line.c_cc[VSTART] = xonChar;
            }
        },
        ZU_NOT_SUPPORTED);
}

ZU_STATUS SerialPortChannel::modemFailure(int error)
{
    // The first two errors speak of a request the tty does not support, not of a device that is
    // gone, so they leave lost_ alone.
    return error == ENOTTY || error == EINVAL ? ZU_STATUS(ZU_NOT_SUPPORTED) : failure(error, ZU_IO_ERROR);
}

ZU_STATUS SerialPortChannel::setModemLine(int line, bool on)
{
    if (lost_)
        return ZU_DEVICE_LOST;
    // These requests touch just the bits given, so setting RTS leaves DTR as it is and needs no
    // read of the old state.
    return ioctl(fd_.get(), on ? TIOCMBIS : TIOCMBIC, &line) == 0 ? ZU_STATUS(ZU_OK) : modemFailure(errno);
}

ZU_STATUS SerialPortChannel::setRts(bool on)
{
    return setModemLine(TIOCM_RTS, on);
}

ZU_STATUS SerialPortChannel::setDtr(bool on)
{
    return setModemLine(TIOCM_DTR, on);
}

ZU_STATUS SerialPortChannel::setBitMode(uint8_t /*mask*/, uint8_t mode)
{
    if (lost_)
        return ZU_DEVICE_LOST;
    // Noted although the mode is refused: write() then answers ZU_NOT_SUPPORTED until a call with
    // ZU_BITMODE_RESET clears the flag.
    bitBangAsked_ = mode != ZU_BITMODE_RESET;
    return mode == ZU_BITMODE_RESET ? ZU_OK : ZU_NOT_SUPPORTED;
}

ZU_STATUS SerialPortChannel::getBitMode(uint8_t& /*pins*/)
{
    return lost_ ? ZU_DEVICE_LOST : ZU_NOT_SUPPORTED;
}

ZU_STATUS SerialPortChannel::reset()
{
    if (lost_)
        return ZU_DEVICE_LOST;
    // Drops received bytes not yet read; queued output, the line settings and the bit-bang flag
    // stay.
    return ioctl(fd_.get(), TCFLSH, TCIFLUSH) == 0 ? ZU_STATUS(ZU_OK) : failure(errno, ZU_IO_ERROR);
}

ZU_STATUS SerialPortChannel::setLatencyTimer(uint8_t milliseconds)
{
    if (lost_)
        return ZU_DEVICE_LOST;
    latency_ = milliseconds;
    return ZU_OK;
}

ZU_STATUS SerialPortChannel::getLatencyTimer(uint8_t& milliseconds)
{
    if (lost_)
        return ZU_DEVICE_LOST;
    milliseconds = latency_;
    return ZU_OK;
}

ZU_STATUS SerialPortChannel::modemStatus(uint32_t& status)
{
    constexpr struct {
        int tty;
        uint32_t bit;
    } kInputLines[] = {{TIOCM_CTS, ZU_MODEM_CTS},
                       {TIOCM_DSR, ZU_MODEM_DSR},
                       {TIOCM_RI, ZU_MODEM_RI},
                       {TIOCM_CD, ZU_MODEM_CD}};
    if (lost_)
        return ZU_DEVICE_LOST;
    int lines = 0;
    if (ioctl(fd_.get(), TIOCMGET, &lines) != 0)
        return modemFailure(errno);
    // Written only after the ioctl succeeded, so a failure leaves the caller's value. CTS and CD
    // raised give ZU_MODEM_CTS | ZU_MODEM_CD.
    status = 0;
    for (const auto& line : kInputLines)
        status |= (lines & line.tty) != 0 ? line.bit : 0;
    return ZU_OK;
}

ZU_STATUS SerialPortChannel::setBreak(bool on)
{
    if (lost_)
        return ZU_DEVICE_LOST;
    // A tty without a break of its own (a pseudo-terminal) takes the request and sends nothing;
    // such a tty has no modem lines either, which is what gives it away.
    int lines = 0;
    if (ioctl(fd_.get(), TIOCMGET, &lines) != 0)
        return modemFailure(errno);
    if (ioctl(fd_.get(), on ? TIOCSBRK : TIOCCBRK) != 0)
        return failure(errno, ZU_IO_ERROR);
    breakOn_ = on;
    return ZU_OK;
}

ZU_STATUS SerialPortChannel::close()
{
    if (!lost_) {
        // Nothing leaves a line held in break.
        if (breakOn_)
            ioctl(fd_.get(), TIOCCBRK);
        // Let what was written leave while the line moves, but a line stalled by flow control
        // would hold close() for the driver's closing wait, half a minute: what is left once the
        // line stops for a moment, or after a short while, is dropped.
        const Clock::time_point deadline = Clock::now() + kCloseDrain;
        Clock::time_point moved = Clock::now();
        int last = 0;
        int pending = 0;
        // At 9600 baud 8N1 about 960 bytes leave in a second, so 200 ms are enough for some 192. A
        // count stuck at 100 sets moved on the first pass, as last starts at 0, and ends the loop
        // about 20 ms later.
        while (ioctl(fd_.get(), TIOCOUTQ, &pending) == 0 && pending > 0 && Clock::now() < deadline &&
               Clock::now() - moved < kLineWait) {
            if (pending != last)
                moved = Clock::now();
            last = pending;
            std::this_thread::sleep_for(kDrainPoll);
        }
        // Output still queued here would make the kernel wait when the descriptor is closed.
        ioctl(fd_.get(), TCFLSH, TCOFLUSH);
    }
    // The flag would otherwise outlive this opening on a tty that stays allocated.
    ioctl(fd_.get(), TIOCNXCL);
    fd_.reset();
    return lost_ ? ZU_DEVICE_LOST : ZU_OK;
}
