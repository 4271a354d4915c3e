// SPDX-License-Identifier: MIT
// Pseudo-terminals named in ZUKQIO_PORTS, through the C API: the list, bytes both ways, the line
// settings as the kernel holds them, what a tty cannot do, a far end that goes away, ports that are
// busy, forbidden or no ttys and why they did not open, and writes that cannot proceed.
#include "DriverListing.h"
#include "PseudoTerminal.h"
#include "Unprivileged.h"
#include "ZUkqio.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Request = std::function<ZU_STATUS(ZU_HANDLE)>;

// Both directions of bytesTravelBothWaysCompleteAndInOrder carry this much, which is 48 pieces of
// kChunk bytes.
constexpr qsizetype kBulkBytes = 3 * 1024 * 1024;
constexpr uint32_t kChunk = 65536;
// Bounds the port side's transfer loop, so lost bytes end in a failed comparison and not in an
// endless wait.
constexpr std::chrono::seconds kPatience{30};
// A write that cannot proceed gives up after a fiftieth of a second; this only tells it from a hang.
constexpr qint64 kWriteBoundMilliseconds = 2000;

// The pointer points into list and dies with it. A caller that passes enumerate() directly may
// only test the result for null within the same expression.
const ZU_DEVICE_INFO* find(const std::vector<ZU_DEVICE_INFO>& list, const QByteArray& description)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const ZU_DEVICE_INFO& info) {
        return description == info.description;
    });
    return found == list.end() ? nullptr : &*found;
}

// A port opened through the library by description, closed when it goes.
class OpenPort {
public:
    // Opening goes by the listed description, so the tests call enumerate() before they construct
    // one. A failed open is not reported here; the test has to compare status.
    explicit OpenPort(const QByteArray& description)
        : status(ZU_OpenEx(description.constData(), ZU_OPEN_BY_DESCRIPTION, &handle))
    {
    }
    // The result is dropped because the handle may no longer be open: a refused open leaves it
    // null, and farEndGoneFailsEveryCall has closed it itself.
    ~OpenPort() { ZU_Close(handle); }
    // A copy would close the same handle a second time.
    OpenPort(const OpenPort&) = delete;
    OpenPort& operator=(const OpenPort&) = delete;

    // Makes a single library call without retrying. ZU_OK with written below bytes.size() is a
    // normal outcome, so callers must go by written to know where to continue.
    ZU_STATUS write(const QByteArray& bytes, uint32_t& written) const
    {
        written = 0;
        return ZU_Write(handle, bytes.constData(), uint32_t(bytes.size()), &written);
    }
    // What is queued now, or the failing status.
    ZU_STATUS take(QByteArray& got) const
    {
        uint32_t queued = 0;
        const ZU_STATUS status = ZU_GetQueueStatus(handle, &queued);
        // An empty queue returns ZU_OK with got untouched, so callers can poll this in a loop.
        if (status != ZU_OK || queued == 0)
            return status;
        QByteArray chunk(qsizetype(queued), '\0');
        uint32_t read = 0;
        const ZU_STATUS readStatus = ZU_Read(handle, chunk.data(), queued, &read);
        // Appends, so repeated calls collect the stream in got. Only the first read bytes of the
        // chunk are real data; the rest is the zero fill. They are kept even when the read reports
        // a failure, so the caller still sees what came before it.
        got += chunk.left(read);
        return readStatus;
    }

    // Must stay declared before status: members are initialised in declaration order, and the open
    // that initialises status writes the handle. The other way round, the nullptr here would wipe
    // out the handle just opened.
    ZU_HANDLE handle = nullptr;
    const ZU_STATUS status;
};

// Why this thread's last open failed, as the library says it.
QByteArray openMessage()
{
    // The buffer starts filled so that a call which reports success without writing anything shows
    // up as "stale" and is not mistaken for the empty message expected after a good open.
    char text[256] = "stale";
    return ZU_GetOpenMessage(text, sizeof text) == ZU_OK ? QByteArray(text) : QByteArray("(failed)");
}

// The same seed gives the same bytes on each run, so a failure can be repeated. The bulk test uses
// seeds 1 and 2 to make its two directions differ, so data echoed back to its sender could not
// pass as the other stream.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(seed);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

termios lineOf(const PseudoTerminal& pty)
{
    // Zeroed first, since the result of tcgetattr is not checked.
    termios line{};
    tcgetattr(pty.farEnd(), &line); // on the far end it reads the port side's settings
    return line;
}

// Compares field by field, because a memcmp of the whole struct would also look at padding. The
// separate speed fields are left out, so callers check the rate through lineSpeed().
bool sameLine(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Newer kernels hold every pseudo-terminal at 8 data bits without parity.
bool ptyKeepsFrameFormat()
{
    // A terminal of its own, so the trial settings touch no port under test.
    const PseudoTerminal probe;
    termios line = lineOf(probe);
    // CSIZE is a field of several bits and must be cleared first: CS7 merely or-ed into CS8 would
    // still read as CS8.
    line.c_cflag = (line.c_cflag & ~CSIZE) | CS7 | PARENB;
    tcsetattr(probe.farEnd(), TCSANOW, &line);
    // Reads the settings back because tcsetattr reports success if it could apply any of the
    // changes. On a kernel that forces the format, CS8 without PARENB comes back here and the
    // result is false.
    return (lineOf(probe).c_cflag & (CSIZE | PARENB)) == (CS7 | PARENB);
}

} // namespace

// Lets Qt Test store a Request in a data column and QFETCH it. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Request)

class DriverSerialPorts : public QObject {
    Q_OBJECT

    std::unique_ptr<PseudoTerminal> pty;
    // Set once by initTestCase and read by lineSettingsReachThePort to choose between acceptance
    // and refusal.
    bool framesOnPty = true;

    // Valid only between init() and cleanup(). Qt Test calls a _data function before init(), so
    // the data tables cannot use it and need placeholders for the path.
    QByteArray port() const { return pty->portPath(); }

private slots:
    void initTestCase()
    {
        framesOnPty = ptyKeepsFrameFormat();
        if (!framesOnPty)
            qInfo("pseudo-terminals keep only 8 data bits without parity here: those settings must be "
                  "refused");
    }

    // Runs before each test function and each data row, so every row starts on a fresh terminal
    // and no line setting, lock or file mode carries over.
    void init()
    {
        pty = std::make_unique<PseudoTerminal>();
        QVERIFY(pty->isValid());
        qputenv("ZUKQIO_PORTS", port());
    }

    // Runs after a failed test as well, so a simulated chip or port list cannot leak into the next
    // one. The test's local OpenPort objects are gone by then, so the terminal outlives the
    // handles on it.
    void cleanup()
    {
        qunsetenv("ZUKQIO_PORTS");
        qunsetenv("ZUKQIO_SIMULATE");
        pty.reset();
    }

    void namedPortsFollowTheSimulatedChips()
    {
        PseudoTerminal second;
        QVERIFY(second.isValid());
        // Puts one simulated chip at list[0], which moves the named ports to list[1] and list[2].
        qputenv("ZUKQIO_SIMULATE", "single");
        // A missing path is a port not plugged in; a path named twice is listed once.
        qputenv("ZUKQIO_PORTS", " " + port() + ", /dev/quarn-missing ," + second.portPath() + "," + port());
        const auto list = enumerate();
        // Guards the indexing below.
        QVERIFY(list.size() >= 3);
        QCOMPARE(QByteArray(list[0].description), QByteArray("QL-1500"));
        QCOMPARE(QByteArray(list[1].description), port());
        QCOMPARE(QByteArray(list[2].description), second.portPath());
        QVERIFY(!find(list, "/dev/quarn-missing"));
        QCOMPARE(std::count_if(list.begin(), list.end(),
                               [&](const auto& info) { return port() == info.description; }),
                 1);
        for (const ZU_DEVICE_INFO& info : {list[1], list[2]}) {
            QCOMPARE(info.type, uint32_t(ZU_TYPE_QL1500));
            QCOMPARE(info.locationId & 0xf, 1u);
        }
        // Two ports of the same type must still be told apart by location and by serial number.
        QVERIFY(list[1].locationId != list[2].locationId && list[1].locationId != list[0].locationId);
        QVERIFY(QByteArray(list[1].serialNumber) != QByteArray(list[2].serialNumber));
        // Nothing changed, nothing moves.
        const auto again = enumerate();
        // Listing again must give a port the same identity, or a program that remembered it would
        // lose track of it.
        QCOMPARE(again[1].locationId, list[1].locationId);
        QCOMPARE(QByteArray(again[2].serialNumber), QByteArray(list[2].serialNumber));
    }

    // Both ends send and receive at the same time. If either only wrote, the kernel's buffers
    // would fill in that direction and the transfer would stall, so the far end gets its own
    // thread while this one serves the port.
    void bytesTravelBothWaysCompleteAndInOrder()
    {
        QVERIFY(find(enumerate(), port()));
        OpenPort opened(port());
        QCOMPARE(opened.status, ZU_STATUS(ZU_OK));

        const QByteArray toFarEnd = randomBytes(kBulkBytes, 1);
        const QByteArray toPort = randomBytes(kBulkBytes, 2);
        QByteArray farEndGot;
        // Ends the thread when the port side breaks off early, since its own condition might then
        // never be met.
        std::atomic<bool> stop{false};
        std::thread farEnd([&] {
            qsizetype sent = 0;
            while (!stop && (sent < toPort.size() || farEndGot.size() < toFarEnd.size())) {
                // Asks for POLLOUT only while something is left to send. Otherwise a writable
                // terminal would wake poll at once each time and the loop would spin. The 10 ms
                // limit lets the thread notice stop.
                pollfd event{pty->farEnd(), short(POLLIN | (sent < toPort.size() ? POLLOUT : 0)), 0};
                if (poll(&event, 1, 10) <= 0)
                    continue;
                char chunk[kChunk];
                if (event.revents & POLLIN) {
                    const ssize_t n = ::read(pty->farEnd(), chunk, sizeof chunk);
                    if (n > 0)
                        farEndGot.append(chunk, n);
                }
                if (event.revents & POLLOUT) {
                    // A write may take only part of the piece; sent advances by what was taken,
                    // and the next round starts there.
                    const ssize_t n = ::write(pty->farEnd(), toPort.constData() + sent,
                                              std::min<qsizetype>(kChunk, toPort.size() - sent));
                    if (n > 0)
                        sent += n;
                }
            }
        });

        QByteArray portGot;
        qsizetype written = 0;
        QDeadlineTimer deadline(kPatience);
        while ((written < toFarEnd.size() || portGot.size() < toPort.size()) && !deadline.hasExpired()) {
            if (written < toFarEnd.size()) {
                uint32_t n = 0;
                // The status is not looked at: a failed or stalled write counts through n, and
                // take() below ends the loop once the port fails. If only 4095 of 65536 bytes go
                // out, the next piece starts at offset 4095, so nothing is skipped or repeated.
                opened.write(toFarEnd.mid(written, kChunk), n);
                written += n;
            }
            if (opened.take(portGot) != ZU_OK)
                break;
        }
        QTRY_COMPARE_WITH_TIMEOUT(farEndGot.size(), toFarEnd.size(), 10000);
        stop = true;
        farEnd.join();
        QVERIFY(portGot == toPort);
        QVERIFY(farEndGot == toFarEnd);
    }

    // The columns use the library's codes: wordLength 0, 1, 2 and 3 are expected as CS8, CS7, CS6
    // and CS5, stopBits 2 as CSTOPB, parity 1 to 4 as odd, even, mark and space, flow 1 as RTS/CTS
    // and 3 as XON/XOFF. The last three columns hold what termios must then show.
    void lineSettingsReachThePort_data()
    {
        QTest::addColumn<uint32_t>("baud");
        QTest::addColumn<int>("wordLength");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("flow");
        QTest::addColumn<uint>("speedCode"); // 0: a rate without a code of its own
        QTest::addColumn<uint>("cflags");
        QTest::addColumn<uint>("iflags");

        QTest::newRow("9600 8N1") << 9600u << 0 << 0 << 0 << 0 << uint(B9600) << uint(CS8) << 0u;
        QTest::newRow("115200 7E2 RTS/CTS")
            << 115200u << 1 << 2 << 2 << 1 << uint(B115200) << uint(CS7 | CSTOPB | PARENB | CRTSCTS) << 0u;
        QTest::newRow("300 6O1 XON/XOFF")
            << 300u << 2 << 0 << 1 << 3 << uint(B300) << uint(CS6 | PARENB | PARODD) << uint(IXON | IXOFF);
        // CMSPAR fixes the parity bit instead of computing it: with PARODD it is 1 (mark), without
        // PARODD it is 0 (space, as in the next row).
        QTest::newRow("921600 5 mark")
            << 921600u << 3 << 0 << 3 << 0 << uint(B921600) << uint(CS5 | PARENB | PARODD | CMSPAR) << 0u;
        QTest::newRow("3000000 8 space 2")
            << 3000000u << 0 << 2 << 4 << 0 << uint(B3000000) << uint(CS8 | CSTOPB | PARENB | CMSPAR) << 0u;
        // No termios constant exists for this rate, so the code check is skipped and lineSpeed()
        // alone judges it.
        QTest::newRow("31250 non-standard") << 31250u << 0 << 0 << 0 << 0 << 0u << uint(CS8) << 0u;
        QTest::newRow("250000 non-standard even")
            << 250000u << 0 << 0 << 2 << 0 << 0u << uint(CS8 | PARENB) << 0u;
        QTest::newRow("1234567 non-standard")
            << 1234567u << 1 << 0 << 0 << 3 << 0u << uint(CS7) << uint(IXON | IXOFF);
        QTest::newRow("12000000 top rate")
            << 12000000u << 0 << 0 << 0 << 1 << 0u << uint(CS8 | CRTSCTS) << 0u;
    }

    void lineSettingsReachThePort()
    {
        QFETCH(uint32_t, baud);
        QFETCH(int, wordLength);
        QFETCH(int, stopBits);
        QFETCH(int, parity);
        QFETCH(int, flow);
        QFETCH(uint, speedCode);
        QFETCH(uint, cflags);
        QFETCH(uint, iflags);
        enumerate();
        OpenPort opened(port());
        QCOMPARE(opened.status, ZU_STATUS(ZU_OK));
        // Set before the frame format, so the test also shows that a refused format leaves the
        // flow control in place.
        QCOMPARE(ZU_SetFlowControl(opened.handle, uint16_t(flow), 0x13, 0x11), ZU_STATUS(ZU_OK));
        const ZU_STATUS framed = ZU_SetDataCharacteristics(opened.handle, uint8_t(wordLength),
                                                           uint8_t(stopBits), uint8_t(parity));
        // Where the kernel forces 8 data bits without parity, only rows asking for just that may
        // succeed: 9600, 31250 and 12000000. The other six must be refused.
        if (framesOnPty || ((cflags & CSIZE) == CS8 && !(cflags & PARENB))) {
            QCOMPARE(framed, ZU_STATUS(ZU_OK));
        } else {
            // What the port cannot hold is refused as a whole, and the line stays 8N1.
            QCOMPARE(framed, ZU_STATUS(ZU_NOT_SUPPORTED));
            // The expectation falls back to 8N1 plus the flow control already set. For the 7E2 row
            // this turns CS7, CSTOPB, PARENB and CRTSCTS into CS8 and CRTSCTS: the second stop bit
            // is dropped too, although only the data bits and parity were impossible.
            cflags = (cflags & CRTSCTS) | CS8;
        }
        QCOMPARE(ZU_SetBaudRate(opened.handle, baud), ZU_STATUS(ZU_OK));

        const termios line = lineOf(*pty);
        // Compares the rate as a number, which works for standard and non-standard rates alike.
        QCOMPARE(pty->lineSpeed(), baud);
        if (speedCode != 0)
            QCOMPARE(uint(cfgetospeed(&line)), speedCode);
        // The mask is needed because c_cflag also carries bits that no row describes, such as the
        // speed code and CREAD. Bits in the mask but not in the row must be off.
        QCOMPARE(uint(line.c_cflag & (CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS)), cflags);
        QCOMPARE(uint(line.c_iflag & (IXON | IXOFF | IXANY)), iflags);
        // The characters matter only under software flow control. The 0x13 passed above must land
        // as the stop character and the 0x11 as the start character; swapped, the port would stop
        // on XON.
        if (iflags != 0) {
            QCOMPARE(line.c_cc[VSTOP], cc_t(0x13));
            QCOMPARE(line.c_cc[VSTART], cc_t(0x11));
        }
        // Raw, so binary bytes pass untouched.
        QCOMPARE(uint(line.c_lflag & (ICANON | ECHO | ISIG)), 0u);
        // With ICRNL a 0x0d would arrive as 0x0a, and with ISTRIP a 0xff would arrive as 0x7f.
        QCOMPARE(uint(line.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP)), 0u);
        QCOMPARE(uint(line.c_oflag & OPOST), 0u);
    }

    void whatATtyCannotDoChangesNothing_data()
    {
        QTest::addColumn<Request>("request");
        // Code 1 asks for one and a half stop bits, but CSTOPB only chooses between one and two.
        QTest::newRow("1.5 stop bits")
            << Request([](ZU_HANDLE h) { return ZU_SetDataCharacteristics(h, 0, 1, 0); });
        QTest::newRow("DTR/DSR flow")
            << Request([](ZU_HANDLE h) { return ZU_SetFlowControl(h, 2, 0x13, 0x11); });
        QTest::newRow("bit-bang mode") << Request([](ZU_HANDLE h) { return ZU_SetBitMode(h, 0x07, 1); });
        QTest::newRow("bit mode read") << Request([](ZU_HANDLE h) {
            uint8_t pins = 0;
            return ZU_GetBitMode(h, &pins);
        });
        // A pseudo-terminal has no modem lines.
        QTest::newRow("RTS") << Request([](ZU_HANDLE h) { return ZU_SetRts(h); });
        QTest::newRow("DTR") << Request([](ZU_HANDLE h) { return ZU_ClrDtr(h); });
    }

    // Applies a known line, makes one request that must fail, then checks that the line is as it
    // was. Only failure is demanded, not a particular status.
    void whatATtyCannotDoChangesNothing()
    {
        QFETCH(Request, request);
        enumerate();
        OpenPort opened(port());
        QCOMPARE(opened.status, ZU_STATUS(ZU_OK));
        // XON/XOFF, two stop bits and 19200 baud are set on purpose: a refused request that reset
        // the line to plain 8N1 or applied half its change would show in the comparison.
        QCOMPARE(ZU_SetFlowControl(opened.handle, ZU_FLOW_XON_XOFF, 0x13, 0x11), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetDataCharacteristics(opened.handle, 0, 2, 0), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetBaudRate(opened.handle, 19200), ZU_STATUS(ZU_OK));
        const termios before = lineOf(*pty);

        QVERIFY(request(opened.handle) != ZU_OK);
        QVERIFY(sameLine(lineOf(*pty), before));
        // Checked apart because sameLine() does not compare the speed fields.
        QCOMPARE(pty->lineSpeed(), 19200u);
    }

    // The lines a pseudo-terminal lacks are never made up, and a break it would swallow in
    // silence is refused.
    void pseudoTerminalHasNoModemLines()
    {
        enumerate();
        OpenPort opened(port());
        QCOMPARE(opened.status, ZU_STATUS(ZU_OK));
        // Starts non-zero to show that the failing call itself clears the value, so a caller that
        // ignores the status sees no line as on.
        uint32_t lines = 0xff;
        QCOMPARE(ZU_GetModemStatus(opened.handle, &lines), ZU_STATUS(ZU_NOT_SUPPORTED));
        QCOMPARE(lines, 0u);
        QCOMPARE(ZU_SetBreakOn(opened.handle), ZU_STATUS(ZU_NOT_SUPPORTED));
        QCOMPARE(ZU_SetBreakOff(opened.handle), ZU_STATUS(ZU_NOT_SUPPORTED));
        uint32_t written = 0;
        // The refusals must leave the port usable, and none of them may have put a byte on the
        // line ahead of "ok".
        QCOMPARE(opened.write("ok", written), ZU_STATUS(ZU_OK));
        QCOMPARE(pty->receive(200ms), QByteArray("ok"));
    }

    void bitBangRequestKeepsBytesOffTheLine()
    {
        enumerate();
        OpenPort opened(port());
        QCOMPARE(opened.status, ZU_STATUS(ZU_OK));
        // The request fails, yet it still takes the channel out of serial mode. Pin values written
        // by a caller that ignored the status would otherwise go out as serial data.
        QVERIFY(ZU_SetBitMode(opened.handle, 0x07, ZU_BITMODE_ASYNC_BITBANG) != ZU_OK);
        uint32_t written = 1;
        // Under the mask 0x07 this byte would be a pin pattern. The write must fail, count nothing
        // and leave the far end silent.
        QVERIFY(opened.write("\x06", written) != ZU_OK);
        QCOMPARE(written, 0u);
        QCOMPARE(pty->receive(50ms), QByteArray());
        // Back in serial mode the channel sends again.
        QCOMPARE(ZU_SetBitMode(opened.handle, 0, ZU_BITMODE_RESET), ZU_STATUS(ZU_OK));
        QCOMPARE(opened.write("ok", written), ZU_STATUS(ZU_OK));
        QCOMPARE(pty->receive(200ms), QByteArray("ok"));
    }

    void farEndGoneFailsEveryCall()
    {
        enumerate();
        OpenPort opened(port());
        QCOMPARE(opened.status, ZU_STATUS(ZU_OK));
        QByteArray got;
        QCOMPARE(pty->send("before"), true);
        // The comma expression calls take() on each retry and compares what has gathered so far.
        // It proves that the port worked before the far end is closed.
        QTRY_COMPARE((opened.take(got), got), QByteArray("before"));

        pty->closeFarEnd();
        // Starts non-zero to show that the failing call sets it to 0.
        uint32_t queued = 7;
        // Retried, since the loss need not show in the very first call. Once it has shown, the
        // calls below must report it at the first attempt.
        QTRY_COMPARE(ZU_GetQueueStatus(opened.handle, &queued), ZU_STATUS(ZU_DEVICE_LOST));
        QCOMPARE(queued, 0u);
        char buffer[16];
        uint32_t read = 0;
        QCOMPARE(ZU_Read(opened.handle, buffer, sizeof buffer, &read), ZU_STATUS(ZU_DEVICE_LOST));
        uint32_t written = 0;
        QCOMPARE(opened.write("after", written), ZU_STATUS(ZU_DEVICE_LOST));
        QCOMPARE(ZU_SetBaudRate(opened.handle, 9600), ZU_STATUS(ZU_DEVICE_LOST));
        uint32_t lines = 0xff;
        QCOMPARE(ZU_GetModemStatus(opened.handle, &lines), ZU_STATUS(ZU_DEVICE_LOST));
        QCOMPARE(lines, 0u);
        QCOMPARE(ZU_SetBreakOn(opened.handle), ZU_STATUS(ZU_DEVICE_LOST));
        // Closing reports the loss but still releases the handle, which is why a second close
        // finds it invalid.
        QCOMPARE(ZU_Close(opened.handle), ZU_STATUS(ZU_DEVICE_LOST));
        QCOMPARE(ZU_Close(opened.handle), ZU_STATUS(ZU_INVALID_HANDLE));
    }

    void busyPortIsRefusedUntilReleased_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::newRow("another handle") << "handle";
        QTest::newRow("another program's lock") << "lock";
        QTest::newRow("another program's exclusive open") << "exclusive";
    }

    void busyPortIsRefusedUntilReleased()
    {
        QFETCH(QString, holder);
        enumerate();
        std::unique_ptr<OpenPort> first;
        FileDescriptor other;
        if (holder == "handle") {
            first = std::make_unique<OpenPort>(port());
            QCOMPARE(first->status, ZU_STATUS(ZU_OK));
        } else {
            // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
            other.reset(::open(port().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC));
            QVERIFY(other);
            // Both calls return 0 on success. A flock belongs to the open file description, not to
            // the process, so this descriptor can stand in for another program although it is
            // opened here.
            QCOMPARE(holder == "lock" ? flock(other.get(), LOCK_EX) : ioctl(other.get(), TIOCEXCL), 0);
            if (holder == "exclusive") {
                // Exclusive mode does not stop a process with CAP_SYS_ADMIN. If this second open
                // works, the port cannot appear busy and the row is skipped.
                const FileDescriptor probe(::open(port().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC));
                if (probe)
                    QSKIP("this process may open exclusive ttys anyway (CAP_SYS_ADMIN)");
            }
        }
        {
            // The inner scope ends this attempt before the port is released. Whoever holds the
            // port, status and message must be the same.
            OpenPort second(port());
            QCOMPARE(second.status, ZU_STATUS(ZU_DEVICE_BUSY));
            QCOMPARE(second.handle, ZU_HANDLE(nullptr));
            QCOMPARE(openMessage(), QByteArray("another program holds it"));
        }
        // Exclusive mode belongs to the terminal rather than to the descriptor, so it is switched
        // off explicitly before the descriptor is closed.
        if (holder == "exclusive")
            ioctl(other.get(), TIOCNXCL);
        first.reset();
        other.reset();
        OpenPort third(port());
        QCOMPARE(third.status, ZU_STATUS(ZU_OK));
        // A successful open must clear the message left by the refused one.
        QCOMPARE(openMessage(), QByteArray());
    }

    void pathThatDoesNotOpenSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<ZU_STATUS>("status");
        QTest::addColumn<QByteArray>("why");
        QTest::newRow("/dev/null") << QByteArray("/dev/null") << true << ZU_STATUS(ZU_DEVICE_NOT_OPENED)
                                   << QByteArray("not a serial port");
        // "file" here and "pty" below are placeholders: the test swaps them for real paths, which
        // do not exist yet when this table is built.
        QTest::newRow("regular file") << QByteArray("file") << true << ZU_STATUS(ZU_DEVICE_NOT_OPENED)
                                      << QByteArray("not a serial port");
        QTest::newRow("no permission")
            << QByteArray("pty") << true << ZU_STATUS(ZU_ACCESS_DENIED) << QByteArray("permission denied");
        QTest::newRow("directory") << QByteArray("/tmp") << true << ZU_STATUS(ZU_DEVICE_NOT_OPENED)
                                   << QByteArray("is a directory");
        // Never listed, so never tried.
        QTest::newRow("missing") << QByteArray("/dev/quarn-missing") << false
                                 << ZU_STATUS(ZU_DEVICE_NOT_FOUND) << QByteArray();
    }

    void pathThatDoesNotOpenSaysWhy()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, listed);
        QFETCH(ZU_STATUS, status);
        QFETCH(QByteArray, why);
        QTemporaryFile file;
        Unprivileged user;
        if (path == "file") {
            QVERIFY(file.open());
            // The temporary file has its name only once it is open.
            path = QFile::encodeName(file.fileName());
        } else if (path == "pty") {
            path = port();
            // Mode 0 alone would not keep out a process running as root, so the privileges are
            // dropped as well. The mode is changed first, while the process may still do so.
            QCOMPARE(::chmod(path.constData(), 0), 0);
            QVERIFY(user.drop());
        }
        // Replaces the port named by init(). It has to follow the placeholder swap and precede
        // enumerate().
        qputenv("ZUKQIO_PORTS", path);
        // A path that exists is listed even if it is no terminal; what is wrong with it comes out
        // only when it is opened.
        QCOMPARE(find(enumerate(), path) != nullptr, listed);
        OpenPort opened(path);
        QCOMPARE(opened.status, status);
        QCOMPARE(opened.handle, ZU_HANDLE(nullptr));
        QCOMPARE(openMessage(), why);
    }

    void stalledWriteGivesUp_data()
    {
        QTest::addColumn<bool>("xoff");
        QTest::newRow("far end not reading") << false;
        QTest::newRow("far end sent XOFF") << true;
    }

    // Stalls the port in one of two ways, by filling the buffers of a far end that does not read
    // or by XOFF, and then expects a small write to return soon with ZU_OK and a count of 0.
    void stalledWriteGivesUp()
    {
        QFETCH(bool, xoff);
        enumerate();
        OpenPort opened(port());
        QCOMPARE(opened.status, ZU_STATUS(ZU_OK));
        uint32_t written = 0;
        QElapsedTimer timer;
        if (xoff) {
            QCOMPARE(ZU_SetFlowControl(opened.handle, ZU_FLOW_XON_XOFF, 0x13, 0x11), ZU_STATUS(ZU_OK));
            // The byte behind the XOFF shows that the port has taken the XOFF.
            QVERIFY(pty->send("\x13m"));
            QByteArray got;
            QTRY_COMPARE((opened.take(got), got), QByteArray("m"));
        } else {
            const QByteArray lots(8 * 1024 * 1024, 'x');
            timer.start();
            QCOMPARE(opened.write(lots, written), ZU_STATUS(ZU_OK));
            QVERIFY(timer.elapsed() < kWriteBoundMilliseconds);
            // Both limits matter: 0 would mean that nothing was buffered at all, and the full 8
            // MiB would mean that the port never stalled, which would make the next check
            // worthless.
            QVERIFY(written > 0 && written < uint32_t(lots.size()));
        }
        // Stalled is not failed: nothing goes out, and the caller keeps the bytes for later.
        timer.start();
        QCOMPARE(opened.write("more", written), ZU_STATUS(ZU_OK));
        QVERIFY(timer.elapsed() < kWriteBoundMilliseconds);
        QCOMPARE(written, 0u);
        if (xoff) {
            // The refused "more" must not be sitting in a buffer, or it would come out after the
            // XON and the caller's retry would send it twice.
            QCOMPARE(pty->receive(50ms), QByteArray());
            QVERIFY(pty->send("\x11"));
            bool sent = false;
            // The flag stops the macro from writing again when it evaluates the condition once
            // more after success; without it the far end could receive "gogo". Retries are needed
            // because the XON may take a moment to act.
            QTRY_VERIFY(sent || (sent = opened.write("go", written) == ZU_OK && written == 2));
            QCOMPARE(pty->receive(200ms), QByteArray("go"));
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(DriverSerialPorts)
#include "tst_driverserialports.moc"
