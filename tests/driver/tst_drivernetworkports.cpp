// SPDX-License-Identifier: MIT
// Network ports through the C API, against a real ser2net on 127.0.0.1 and a socat TCP listener:
// the list (which never connects), every byte value both ways, settings that reach the served
// pseudo-terminal, a server that refuses the COM-PORT-OPTION, one that tells the lines, a server
// that goes away, and addresses where nothing answers.
#include "DescriptorIo.h"
#include "DriverListing.h"
#include "FileDescriptor.h"
#include "LoopbackPorts.h"
#include "Ser2netServer.h"
#include "SpawnedProcess.h"
#include "ZUkqio.h"

#include <QtTest>

#include <fcntl.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kQuiet = 300ms;
// Opening gives up after three seconds; this only tells a bounded failure from a hang.
constexpr auto kOpenBound = 5s;

// A port opened through the library by description, closed when it goes.
class OpenPort {
public:
    explicit OpenPort(const QByteArray& description)
        : status(ZU_OpenEx(description.constData(), ZU_OPEN_BY_DESCRIPTION, &handle))
    {
    }
    ~OpenPort() { ZU_Close(handle); }
    OpenPort(const OpenPort&) = delete;
    OpenPort& operator=(const OpenPort&) = delete;

    // Writes all of bytes, or fails.
    bool write(const QByteArray& bytes) const
    {
        qsizetype done = 0;
        const QDeadlineTimer deadline(10000);
        while (done < bytes.size() && !deadline.hasExpired()) {
            uint32_t written = 0;
            if (ZU_Write(handle, bytes.constData() + done, uint32_t(bytes.size() - done), &written) != ZU_OK)
                return false;
            done += written;
        }
        return done == bytes.size();
    }
    // Reads until size bytes came or nothing comes for a while; the last status is kept.
    QByteArray read(qsizetype size)
    {
        QByteArray got;
        auto lastByte = Clock::now();
        while (got.size() < size && Clock::now() - lastByte < 3s) {
            uint32_t queued = 0;
            last = ZU_GetQueueStatus(handle, &queued);
            if (last != ZU_OK)
                break;
            if (queued == 0)
                continue;
            QByteArray chunk(qsizetype(queued), '\0');
            uint32_t read = 0;
            last = ZU_Read(handle, chunk.data(), queued, &read);
            got += chunk.left(read);
            lastByte = Clock::now();
        }
        return got;
    }

    ZU_HANDLE handle = nullptr;
    const ZU_STATUS status;
    ZU_STATUS last = ZU_OK;
};

QByteArray everyByteValue(int rounds)
{
    QByteArray bytes;
    for (int round = 0; round < rounds; ++round) {
        for (int value = 0; value < 256; ++value)
            bytes.append(char(value));
        bytes.append(QByteArray(round % 7, '\xff'));
    }
    return bytes;
}

// A listening loopback socket that never accepts: holds what connects, so a test sees whether
// anything did.
struct Listener {
    Listener(int backlog = 8) : fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address = loopbackAddress(0);
        socklen_t size = sizeof address;
        if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(fd.get(), backlog) == 0 &&
            getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    bool someoneConnected() const
    {
        const FileDescriptor accepted(accept4(fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
        return bool(accepted);
    }

    FileDescriptor fd;
    uint16_t port = 0;
};

QByteArray url(const char* scheme, uint16_t port)
{
    return QByteArray(scheme) + "://127.0.0.1:" + QByteArray::number(port);
}

} // namespace

class DriverNetworkPorts : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { qunsetenv("ZUKQIO_PORTS"); }

    void listedWithoutConnecting()
    {
        const Listener telnet;
        const Listener raw;
        QVERIFY(telnet.port != 0 && raw.port != 0);
        qputenv("ZUKQIO_SIMULATE", "single");
        qputenv("ZUKQIO_PORTS", url("RFC2217", telnet.port) +
                                    ", socket://[::1]:" + QByteArray::number(raw.port) + "," +
                                    url("rfc2217", telnet.port) + ",ftp://127.0.0.1:21");
        const auto list = enumerate();
        qunsetenv("ZUKQIO_SIMULATE");
        // The simulated chip, then each URL once, as written but with the scheme in lower case.
        QCOMPARE(list.size(), std::size_t(3));
        QCOMPARE(QByteArray(list[1].description), url("rfc2217", telnet.port));
        QCOMPARE(QByteArray(list[2].description), "socket://[::1]:" + QByteArray::number(raw.port));
        for (const ZU_DEVICE_INFO& info : {list[1], list[2]}) {
            QCOMPARE(info.type, uint32_t(ZU_TYPE_QN1000));
            QCOMPARE(info.locationId & 0xf, 1u);
            QCOMPARE(info.flags, 0u);
        }
        QCOMPARE(QByteArray(list[1].serialNumber), QByteArray("PORT01"));
        QCOMPARE(QByteArray(list[2].serialNumber), QByteArray("PORT02"));
        QVERIFY(!telnet.someoneConnected());
        QVERIFY(!raw.someoneConnected());
    }

    void everyByteValueBothWaysThroughSer2net()
    {
        Ser2netServer server;
        QVERIFY(server.isValid());
        qputenv("ZUKQIO_PORTS", server.url());
        enumerate();
        OpenPort port(server.url());
        QCOMPARE(port.status, ZU_STATUS(ZU_OK));

        // The program's way: one thread waits and reads while another writes and sets the line.
        const QByteArray toBoard = everyByteValue(64);
        const QByteArray fromBoard = everyByteValue(64).toBase64() + everyByteValue(64);
        QByteArray portGot;
        std::thread reader([&] { portGot = port.read(fromBoard.size()); });
        const bool sent = server.send(fromBoard);
        const bool written = port.write(toBoard);
        const ZU_STATUS baud = ZU_SetBaudRate(port.handle, 57600);
        const ZU_STATUS dtr = ZU_SetDtr(port.handle);
        QByteArray boardGot;
        const QDeadlineTimer deadline(10000);
        while (boardGot.size() < toBoard.size() && !deadline.hasExpired())
            boardGot += server.receive(kQuiet);
        reader.join();
        QVERIFY(sent && written);
        QCOMPARE(baud, ZU_STATUS(ZU_OK));
        QCOMPARE(dtr, ZU_STATUS(ZU_NO_ANSWER)); // ser2net says nothing to a pseudo-terminal's lines
        QCOMPARE(server.servedLine().speed, 57600u);
        QCOMPARE(boardGot.toHex(), toBoard.toHex());
        QCOMPARE(portGot.toHex(), fromBoard.toHex());
    }

    void settingsReachTheServedPort()
    {
        Ser2netServer server;
        QVERIFY(server.isValid());
        qputenv("ZUKQIO_PORTS", server.url());
        enumerate();
        OpenPort port(server.url());
        QCOMPARE(port.status, ZU_STATUS(ZU_OK));
        const ZU_HANDLE h = port.handle;

        QCOMPARE(ZU_SetBaudRate(h, 115200), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetDataCharacteristics(h, 0, 2, 0), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetFlowControl(h, ZU_FLOW_RTS_CTS, 0x13, 0x11), ZU_STATUS(ZU_OK));
        Ser2netServer::Line line = server.servedLine();
        QCOMPARE(line.speed, 115200u);
        QCOMPARE(line.controlFlags & (CSTOPB | CRTSCTS), uint32_t(CSTOPB | CRTSCTS));

        QCOMPARE(ZU_SetBaudRate(h, 9600), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetDataCharacteristics(h, 0, 0, 0), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetFlowControl(h, ZU_FLOW_XON_XOFF, 0x13, 0x11), ZU_STATUS(ZU_OK));
        line = server.servedLine();
        QCOMPARE(line.speed, 9600u);
        QCOMPARE(line.controlFlags & (CSTOPB | CRTSCTS), 0u);
        QCOMPARE(line.inputFlags & (IXON | IXOFF), uint32_t(IXON | IXOFF));

        // ser2net takes DTR/DSR flow as something else: refused. It never answers for the lines of
        // a pseudo-terminal: no answer, after the answer's wait.
        QCOMPARE(ZU_SetFlowControl(h, ZU_FLOW_DTR_DSR, 0x13, 0x11), ZU_STATUS(ZU_NOT_SUPPORTED));
        QCOMPARE(ZU_SetFlowControl(h, ZU_FLOW_XON_XOFF, 0x11, 0x13), ZU_STATUS(ZU_NOT_SUPPORTED));
        const auto start = Clock::now();
        QCOMPARE(ZU_SetDtr(h), ZU_STATUS(ZU_NO_ANSWER));
        QCOMPARE(ZU_ClrRts(h), ZU_STATUS(ZU_NO_ANSWER));
        QVERIFY(Clock::now() - start < 3s);
        QCOMPARE(ZU_SetBitMode(h, 0x0f, ZU_BITMODE_ASYNC_BITBANG), ZU_STATUS(ZU_NOT_SUPPORTED));
        uint32_t written = 0;
        QCOMPARE(ZU_Write(h, "x", 1, &written), ZU_STATUS(ZU_NOT_SUPPORTED));
        QCOMPARE(ZU_SetBitMode(h, 0, ZU_BITMODE_RESET), ZU_STATUS(ZU_OK));
        // ser2net tells a pseudo-terminal's lines as all off; its notices come in with the data.
        // It takes the break.
        uint32_t lines = 0xff;
        uint32_t queued = 0;
        QTRY_COMPARE((ZU_GetQueueStatus(h, &queued), ZU_GetModemStatus(h, &lines)), ZU_STATUS(ZU_OK));
        QCOMPARE(lines, 0u);
        QCOMPARE(ZU_SetBreakOn(h), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetBreakOff(h), ZU_STATUS(ZU_OK));
        // Data still flows after all that.
        QVERIFY(port.write("after"));
        QCOMPARE(server.receive(kQuiet), QByteArray("after"));
    }

    void serverRefusingTheComPortOptionServesAsARawPort()
    {
        Ser2netServer server(Ser2netServer::Accepter::Telnet);
        QVERIFY(server.isValid());
        // By name, so the resolver's way is taken too; not under the thread sanitizer, which the
        // resolver's helper thread, started inside the C library out of its sight, makes crash.
#if defined(__SANITIZE_THREAD__)
        const QByteArray host = "127.0.0.1";
#else
        const QByteArray host = "localhost";
#endif
        const QByteArray name = "rfc2217://" + host + ":" + QByteArray::number(server.port());
        qputenv("ZUKQIO_PORTS", name);
        enumerate();
        OpenPort port(name);
        QCOMPARE(port.status, ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetBaudRate(port.handle, 115200), ZU_STATUS(ZU_NOT_SUPPORTED));
        QCOMPARE(ZU_SetDataCharacteristics(port.handle, 0, 0, 0), ZU_STATUS(ZU_NOT_SUPPORTED));
        QCOMPARE(ZU_SetFlowControl(port.handle, 0, 0x13, 0x11), ZU_STATUS(ZU_NOT_SUPPORTED));
        QCOMPARE(ZU_SetRts(port.handle), ZU_STATUS(ZU_NOT_SUPPORTED));
        QCOMPARE(ZU_SetBreakOn(port.handle), ZU_STATUS(ZU_NOT_SUPPORTED));
        uint32_t lines = 0xff;
        QCOMPARE(ZU_GetModemStatus(port.handle, &lines), ZU_STATUS(ZU_NOT_SUPPORTED));
        QCOMPARE(lines, 0u);
        const QByteArray bytes = everyByteValue(4);
        QVERIFY(port.write(bytes));
        QCOMPARE(server.receive(kQuiet).toHex(), bytes.toHex());
        QVERIFY(server.send(bytes));
        QCOMPARE(port.read(bytes.size()).toHex(), bytes.toHex());
    }

    void serverGoneFailsQueueStatusAndRead()
    {
        Ser2netServer server;
        QVERIFY(server.isValid());
        qputenv("ZUKQIO_PORTS", server.url());
        enumerate();
        OpenPort port(server.url());
        QCOMPARE(port.status, ZU_STATUS(ZU_OK));
        server.stop();
        uint32_t queued = 0;
        QTRY_COMPARE_WITH_TIMEOUT(ZU_GetQueueStatus(port.handle, &queued), ZU_STATUS(ZU_DEVICE_LOST), 2000);
        char buffer[4];
        uint32_t read = 0;
        QCOMPARE(ZU_Read(port.handle, buffer, sizeof buffer, &read), ZU_STATUS(ZU_DEVICE_LOST));
        QCOMPARE(ZU_SetBaudRate(port.handle, 9600), ZU_STATUS(ZU_DEVICE_LOST));
        QCOMPARE(ZU_Close(port.handle), ZU_STATUS(ZU_DEVICE_LOST));
        port.handle = nullptr;

        // Back again on the same port: it opens again.
        QVERIFY(server.start());
        OpenPort again(server.url());
        QCOMPARE(again.status, ZU_STATUS(ZU_OK));
        QVERIFY(again.write("back"));
        QCOMPARE(server.receive(kQuiet), QByteArray("back"));
    }

    void rawTcpCarriesBytesAsTheyAre()
    {
        QTemporaryDir directory;
        const uint16_t tcpPort = freeLoopbackPort();
        const std::string board = directory.filePath("board").toStdString();
        SpawnedProcess socat;
        QVERIFY(socat.start({"socat", "TCP-LISTEN:" + std::to_string(tcpPort) + ",bind=127.0.0.1,reuseaddr",
                             "PTY,link=" + board + ",rawer"}));
        QTRY_VERIFY(isListening(tcpPort));
        const QByteArray name = url("socket", tcpPort);
        qputenv("ZUKQIO_PORTS", name);
        enumerate();
        OpenPort port(name);
        QCOMPARE(port.status, ZU_STATUS(ZU_OK));
        // socat makes the pseudo-terminal when the connection comes.
        QTRY_VERIFY(QFile::exists(directory.filePath("board")));
        const FileDescriptor boardEnd(::open(board.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        QVERIFY(boardEnd);

        // Settings succeed and change nothing: no byte of them reaches the board.
        QCOMPARE(ZU_SetBaudRate(port.handle, 115200), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetDataCharacteristics(port.handle, 1, 1, 3), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetFlowControl(port.handle, ZU_FLOW_DTR_DSR, 0, 0), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetDtr(port.handle), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetBreakOn(port.handle), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetBreakOff(port.handle), ZU_STATUS(ZU_OK));
        uint32_t lines = 0xff;
        QCOMPARE(ZU_GetModemStatus(port.handle, &lines), ZU_STATUS(ZU_NOT_SUPPORTED));
        const QByteArray bytes = everyByteValue(16);
        QVERIFY(port.write(bytes));
        QCOMPARE(receiveUntilQuiet(boardEnd.get(), kQuiet).toHex(), bytes.toHex());
        QVERIFY(sendAll(boardEnd.get(), bytes));
        QCOMPARE(port.read(bytes.size()).toHex(), bytes.toHex());

        socat.stop();
        uint32_t queued = 0;
        QTRY_COMPARE_WITH_TIMEOUT(ZU_GetQueueStatus(port.handle, &queued), ZU_STATUS(ZU_DEVICE_LOST), 2000);
    }

    // A server that takes the COM-PORT-OPTION and tells the lines, as ser2net does for a real port;
    // it answers no command.
    void modemStateNoticesAndTheBreakCommand()
    {
        const Listener listener;
        QVERIFY(listener.port != 0);
        const QByteArray name = url("rfc2217", listener.port);
        qputenv("ZUKQIO_PORTS", name);
        enumerate();
        FileDescriptor server;
        std::thread accepting([&] {
            const auto until = Clock::now() + kOpenBound;
            while (!server && Clock::now() < until) {
                server = FileDescriptor(accept4(listener.fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
                std::this_thread::sleep_for(5ms);
            }
            sendAll(server.get(), QByteArray("\xff\xfd\x2c", 3)); // DO COM-PORT-OPTION
        });
        OpenPort port(name);
        accepting.join();
        QCOMPARE(port.status, ZU_STATUS(ZU_OK));
        uint32_t lines = 0xff;
        QCOMPARE(ZU_GetModemStatus(port.handle, &lines), ZU_STATUS(ZU_IO_ERROR));
        QCOMPARE(lines, 0u);

        // The notices come in with the data, read while the queue is looked at.
        const auto linesTold = [&](const QByteArray& state) {
            if (!sendAll(server.get(), "\xff\xfa\x2c\x6b" + state + "\xff\xf0"))
                return false;
            const auto until = Clock::now() + kOpenBound;
            uint32_t queued = 0;
            do {
                ZU_GetQueueStatus(port.handle, &queued);
            } while (ZU_GetModemStatus(port.handle, &lines) != ZU_OK && Clock::now() < until);
            return true;
        };
        // CTS and CD on, with CTS's change bit: the change bits are left out.
        QVERIFY(linesTold("\x91"));
        QCOMPARE(lines, uint32_t(ZU_MODEM_CTS | ZU_MODEM_CD));
        QVERIFY(linesTold("\x6a"));
        QCOMPARE(lines, uint32_t(ZU_MODEM_DSR | ZU_MODEM_RI));

        // Unanswered, each tells so after the wait.
        QCOMPARE(ZU_SetBreakOn(port.handle), ZU_STATUS(ZU_NO_ANSWER));
        QCOMPARE(ZU_SetBreakOff(port.handle), ZU_STATUS(ZU_NO_ANSWER));
        const QByteArray sent = receiveUntilQuiet(server.get(), kQuiet);
        const QByteArray on("\xff\xfa\x2c\x05\x05\xff\xf0", 7);
        const QByteArray off("\xff\xfa\x2c\x05\x06\xff\xf0", 7);
        QVERIFY2(sent.contains(on) && sent.indexOf(off) > sent.indexOf(on), sent.toHex(' ').constData());
    }

    void writesToAServerThatDoesNotReadAreBoundedAndPartial()
    {
        // The kernel completes the connection; nobody reads it, nor answers the negotiation, so the
        // port serves without settings once the open's time is up.
        const Listener silent;
        const QByteArray name = url("rfc2217", silent.port);
        QCOMPARE(ZU_AddPorts(name.constData()), ZU_STATUS(ZU_OK));
        enumerate();
        OpenPort port(name);
        QCOMPARE(port.status, ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetBaudRate(port.handle, 9600), ZU_STATUS(ZU_NOT_SUPPORTED));

        // IAC bytes only, each doubled on the wire, so the socket fills part-way through pairs.
        const QByteArray iacs(1 << 20, '\xff');
        qint64 written = 0;
        for (uint32_t went = uint32_t(iacs.size()); went > 0;) {
            const auto start = Clock::now();
            went = 0;
            QCOMPARE(ZU_Write(port.handle, iacs.constData(), uint32_t(iacs.size()), &went),
                     ZU_STATUS(ZU_OK));
            QVERIFY(Clock::now() - start < 1s);
            written += went;
        }
        QVERIFY(written > 0);

        // What reached the server is the opening, then two IACs for each byte written, whole.
        const FileDescriptor server(
            accept4(silent.fd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        QVERIFY(server);
        const QByteArray opening("\xff\xfb\x00\xff\xfd\x00\xff\xfb\x03\xff\xfd\x03\xff\xfb\x2c\xff\xfd\x06",
                                 18);
        const qint64 expected = opening.size() + 2 * written + 1;
        QByteArray stream;
        bool tailSent = false;
        const QDeadlineTimer deadline(20000);
        while (stream.size() < expected && !deadline.hasExpired()) {
            stream += receiveUntilQuiet(server.get(), 100ms);
            if (!tailSent && stream.size() >= expected - 2) {
                // A pair cut in two is finished before the next data.
                QVERIFY(port.write("A"));
                tailSent = true;
            }
        }
        QCOMPARE(stream.size(), expected);
        QVERIFY(stream.startsWith(opening));
        QCOMPARE(stream.mid(opening.size()).count('\xff'), 2 * written);
        QCOMPARE(stream.back(), 'A');
    }

    void nothingListeningFailsWithinTheBound_data()
    {
        QTest::addColumn<QByteArray>("scheme");
        QTest::newRow("rfc2217") << QByteArray("rfc2217");
        QTest::newRow("socket") << QByteArray("socket");
    }

    void nothingListeningFailsWithinTheBound()
    {
        QFETCH(QByteArray, scheme);
        // A refused connection fails at once; one whose handshake never completes (a listener
        // whose queue is full drops it) fails when the open's time is up.
        Listener full(0);
        const FileDescriptor filler(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        const sockaddr_in address = loopbackAddress(full.port);
        ::connect(filler.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        std::this_thread::sleep_for(50ms);

        const std::pair<uint16_t, QByteArray> ports[] = {{freeLoopbackPort(), "connection refused"},
                                                         {full.port, "no answer"}};
        for (const auto& [tcpPort, why] : ports) {
            const QByteArray name = scheme + "://127.0.0.1:" + QByteArray::number(tcpPort);
            QCOMPARE(ZU_AddPorts(name.constData()), ZU_STATUS(ZU_OK));
            enumerate();
            const auto start = Clock::now();
            OpenPort port(name);
            QCOMPARE(port.status, ZU_STATUS(ZU_DEVICE_NOT_OPENED));
            QVERIFY(Clock::now() - start < kOpenBound);
            // The open message says which.
            char message[64] = "stale";
            QCOMPARE(ZU_GetOpenMessage(message, sizeof message), ZU_STATUS(ZU_OK));
            QCOMPARE(QByteArray(message), why);
        }
    }
};

QTEST_GUILESS_MAIN(DriverNetworkPorts)
#include "tst_drivernetworkports.moc"
