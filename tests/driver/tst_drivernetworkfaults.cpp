// SPDX-License-Identifier: MIT
// Network ports against servers that misbehave, each a script on 127.0.0.1: answers that come late
// or never, a server that answers then hangs up, one that sends 64 KiB and closes, ser2net's words
// on a busy port, a server that stops reading; and long port names that end alike.
#include "DescriptorIo.h"
#include "DriverListing.h"
#include "FileDescriptor.h"
#include "LoopbackPorts.h"
#include "PseudoTerminal.h"
#include "TelnetParser.h"
#include "TelnetSession.h"
#include "ZUkqio.h"

#include <QtTest>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace Telnet;

// Ends the RFC 2217 script and the write loop of the last test if nothing else does. It has to
// stay well above the 20 s user timeout which that test waits out.
constexpr auto kScriptBound = 60s;
// Telnet's IAC DO for option 44 (0x2c), COM-PORT: the server asking the client to use it.
const QByteArray kDoComPort("\xff\xfd\x2c", 3);

// One connection accepted on 127.0.0.1 and served by a script on a thread of its own.
class ScriptedServer {
public:
    using Script = std::function<void(int socket, const std::atomic<bool>& stop)>;

    // Binds, listens and learns its port before the thread starts, so name() is right as soon as
    // the constructor returns. If a step fails, port_ stays 0 and no thread runs.
    explicit ScriptedServer(Script script) : listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // Port 0 lets the kernel choose a free one, which getsockname() then reads back.
        sockaddr_in address = loopbackAddress(0);
        socklen_t size = sizeof address;
        if (bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_.get(), 1) != 0 ||
            getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, script = std::move(script)] {
            // The wait for a client is bounded at 10 s, because poll() does not look at stop_:
            // without a bound, the destructor's join would hang in a test that never connects.
            pollfd event{listener_.get(), POLLIN, 0};
            if (poll(&event, 1, 10000) <= 0)
                return;
            // Owned by this thread, so the connection closes when the script returns. That is how
            // a script hangs up.
            const FileDescriptor served(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (served)
                script(served.get(), stop_);
        });
    }
    ~ScriptedServer()
    {
        // Has to come before the join, since a script may loop until it sees the flag.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // The thread holds `this`, so the server must stay where it was built.
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // Listed under this name, the library opens it.
    QByteArray name(const char* scheme) const
    {
        // The URL serves both as the entry added to the library and as the description to open. An
        // added port stays listed for the rest of the run, even after this server has gone.
        const QByteArray url = QByteArray(scheme) + "://127.0.0.1:" + QByteArray::number(port_);
        ZU_AddPorts(url.constData());
        enumerate();
        return url;
    }

private:
    FileDescriptor listener_;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// An RFC 2217 server: takes the option, answers the opening's timing mark, and answers the
// COM-PORT commands with the value asked, each after the delay of its turn (the last for all
// after), or none when there are no delays; after answering `answersBeforeEnd` commands it sends
// `lastWords` and hangs up.
struct ComPortServer : TelnetParser::Listener {
    // With {1300ms, 0ms, 400ms}, the third command and all later ones are answered after 400 ms.
    // An empty list silences the commands but not the timing mark, so the port still opens.
    std::vector<std::chrono::milliseconds> delays;
    // Compared with the count just after an answer goes out, which starts at 1, so neither -1 nor
    // 0 ever ends the script.
    int answersBeforeEnd = -1;
    QByteArray lastWords;

    // Reads, parser callbacks and sends all happen on the server's thread, so the queue of answers
    // needs no lock.
    void run(int fd, const std::atomic<bool>& stop)
    {
        socket = fd;
        sendAll(fd, kDoComPort);
        const auto until = Clock::now() + kScriptBound;
        while (!stop && Clock::now() < until) {
            // `due` is kept in order of time, so looking at the front is enough; whatever has
            // fallen due goes out before the next wait.
            while (!due.empty() && due.front().first <= Clock::now()) {
                sendAll(fd, due.front().second);
                due.erase(due.begin());
                // Counts answers sent, not commands received. Returning closes the connection
                // right behind the last words.
                if (++answered == answersBeforeEnd) {
                    sendAll(fd, lastWords);
                    return;
                }
            }
            // The short wait keeps answers close to their time and lets `stop` be noticed within
            // about 5 ms.
            pollfd event{fd, POLLIN, 0};
            if (poll(&event, 1, 5) <= 0)
                continue;
            uint8_t chunk[4096];
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got <= 0)
                return;
            // Plain data from the client lands here and is dropped; the parser reports the rest
            // through the two callbacks below.
            std::vector<uint8_t> data;
            parser.feed(chunk, std::size_t(got), data, *this);
        }
    }
    // Replies IAC WONT 6. A refusal is an answer to the mark too, and other negotiations are
    // passed over in silence.
    void negotiation(uint8_t verb, uint8_t option) override
    {
        if (verb == kDo && option == TelnetSession::kTimingMark)
            sendAll(socket, QByteArray("\xff\xfc\x06", 3));
    }
    // Echoes the value under the command's code plus 100. A request for 115200 baud, payload 01 00
    // 01 c2 00, is answered ff fa 2c 65 00 01 c2 00 ff f0. The answer is queued, not sent, so that
    // a delay does not hold up reading.
    void subnegotiation(uint8_t option, const std::vector<uint8_t>& payload) override
    {
        if (option != TelnetSession::kComPortOption || payload.empty() || delays.empty())
            return;
        // The empty list was turned away above; here size() - 1 would wrap round for it.
        const auto delay = delays[std::min(asked++, delays.size() - 1)];
        QByteArray answer("\xff\xfa\x2c", 3);
        answer.append(char(payload[0] + 100));
        std::vector<uint8_t> value;
        // The parser delivered the value unescaped, so a 0xff in it has to be escaped again before
        // it goes on the wire.
        TelnetSession::escape(payload.data() + 1, payload.size() - 1, value);
        answer.append(reinterpret_cast<const char*>(value.data()), qsizetype(value.size()));
        answer.append("\xff\xf0", 2);
        due.emplace_back(Clock::now() + delay, answer);
        // A later command with a shorter delay may be due before an earlier one, and run() looks
        // only at the front. Being stable, the sort keeps equal times in the order asked.
        std::stable_sort(due.begin(), due.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    int socket = -1;
    TelnetParser parser;
    std::size_t asked = 0;
    int answered = 0;
    std::vector<std::pair<Clock::time_point, QByteArray>> due;
};

// A port opened through the library by description, closed when it goes.
struct OpenPort {
    explicit OpenPort(const QByteArray& description)
        : status(ZU_OpenEx(description.constData(), ZU_OPEN_BY_DESCRIPTION, &handle))
    {
    }
    // After a failed open the handle is null, and ZU_Close merely answers that with a status,
    // which is ignored here.
    ~OpenPort() { ZU_Close(handle); }
    OpenPort(const OpenPort&) = delete;
    OpenPort& operator=(const OpenPort&) = delete;

    // Everything queued until the device is lost, or until nothing comes for a while; the last
    // status is kept.
    QByteArray readToTheEnd()
    {
        QByteArray got;
        auto lastByte = Clock::now();
        // The 3 s start again with every chunk, so a long transfer is not cut off while bytes
        // still come.
        while (Clock::now() - lastByte < 3s) {
            uint32_t queued = 0;
            last = ZU_GetQueueStatus(handle, &queued);
            if (last != ZU_OK)
                break;
            if (queued == 0)
                continue;
            // Asks for no more than is already queued, and keeps just the part that ZU_Read says
            // it filled.
            QByteArray chunk(qsizetype(queued), '\0');
            uint32_t read = 0;
            last = ZU_Read(handle, chunk.data(), queued, &read);
            if (last != ZU_OK)
                break;
            got += chunk.left(read);
            lastByte = Clock::now();
        }
        return got;
    }

    // Must be declared before `status`: members are initialised in this order, and the open that
    // initialises `status` writes the handle. The other way round, nullptr would overwrite it.
    ZU_HANDLE handle = nullptr;
    const ZU_STATUS status;
    ZU_STATUS last = ZU_OK;
};

// 7 and 256 share no factor, so each run of 256 bytes holds every value once. That includes 0xff,
// which telnet has to escape; it first comes at index 73, as 73 * 7 = 511.
QByteArray everyByteValue(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 256);
    return bytes;
}

QByteArray escaped(const QByteArray& data)
{
    std::vector<uint8_t> wire;
    TelnetSession::escape(reinterpret_cast<const uint8_t*>(data.constData()), std::size_t(data.size()),
                          wire);
    return QByteArray(reinterpret_cast<const char*>(wire.data()), qsizetype(wire.size()));
}

} // namespace

class DriverNetworkFaults : public QObject {
    Q_OBJECT

private slots:
    // Expects exactly four ports in the list, so it has to stay ahead of the tests that call
    // ScriptedServer::name(), whose ports remain listed for the rest of the run. Qt Test runs the
    // slots in the order declared.
    void longNamesThatEndAlikeStayApart()
    {
        // Two paths of 92 characters that differ only near their start, each a link to a port.
        QTemporaryDir directory;
        PseudoTerminal first;
        PseudoTerminal second;
        QVERIFY(first.isValid() && second.isValid());
        // The 3 stands for two slashes and the folder's letter. With a directory path of 20
        // characters the file name gets 69, and 20 + 3 + 69 = 92.
        const QByteArray tail = "/" + QByteArray(92 - directory.path().size() - 3, 'p');
        QByteArray names;
        QList<QByteArray> paths;
        for (const auto& [letter, pty] : {std::pair{'a', &first}, std::pair{'b', &second}}) {
            const QByteArray folder = directory.path().toLocal8Bit() + "/" + letter;
            QVERIFY(QDir().mkpath(QString::fromLocal8Bit(folder)));
            paths.append(folder + tail);
            QCOMPARE(paths.back().size(), 92);
            QVERIFY(symlink(pty->portPath().constData(), paths.back().constData()) == 0);
        }
        // And two URLs of the same kind, listed only: their hosts are nowhere.
        const QByteArray host(50, 'h');
        // Each URL has 65 characters, and the two differ only in the tenth.
        const QByteArray urls = "socket://a" + host + ":2000,socket://b" + host + ":2000";
        qputenv("ZUKQIO_PORTS", paths[0] + "," + paths[1] + "," + urls);
        const auto list = enumerate();
        qunsetenv("ZUKQIO_PORTS");
        QCOMPARE(list.size(), std::size_t(4));
        QSet<QByteArray> descriptions;
        for (const ZU_DEVICE_INFO& info : list) {
            // A NUL must lie inside the field, or the conversion to QByteArray below would read
            // past its end.
            QVERIFY(strnlen(info.description, sizeof info.description) < sizeof info.description);
            descriptions.insert(QByteArray(info.description));
        }
        QCOMPARE(descriptions.size(), 4);
        // A name too long for the field keeps its tail, the part these two paths share, so the
        // number at the end is what tells them apart.
        QVERIFY2(QByteArray(list[0].description).endsWith("pppp #1"), list[0].description);

        // Each description opens its own port: bytes for the second reach the second.
        qputenv("ZUKQIO_PORTS", paths[0] + "," + paths[1]);
        // The URLs are no longer in the variable, yet the descriptions taken from the earlier list
        // must still lead to the same paths.
        for (const auto& [index, pty] : {std::pair{0, &first}, std::pair{1, &second}}) {
            OpenPort port(QByteArray(list[std::size_t(index)].description));
            QCOMPARE(port.status, ZU_STATUS(ZU_OK));
            uint32_t written = 0;
            QCOMPARE(ZU_Write(port.handle, "mine", 4, &written), ZU_STATUS(ZU_OK));
            QCOMPARE(pty->receive(300ms), QByteArray("mine"));
        }
        qunsetenv("ZUKQIO_PORTS");
    }

    void answersMatchedByValue_data()
    {
        QTest::addColumn<std::vector<std::chrono::milliseconds>>("delays");
        QTest::addColumn<ZU_STATUS>("expected");
        // Before, a late answer was taken for the next command's: the rate refused, RTS refused.
        QTest::newRow("answers 150 ms late")
            << std::vector<std::chrono::milliseconds>{150ms} << ZU_STATUS(ZU_OK);
        // The open succeeds in this row as well, because the server still answers the timing mark;
        // only the settings go unanswered.
        QTest::newRow("never answers")
            << std::vector<std::chrono::milliseconds>{} << ZU_STATUS(ZU_NO_ANSWER);
    }

    void answersMatchedByValue()
    {
        QFETCH(std::vector<std::chrono::milliseconds>, delays);
        QFETCH(ZU_STATUS, expected);
        ComPortServer script;
        script.delays = delays;
        // The script is declared before the server and the server before the port, so they go in
        // reverse: the port closes, the server joins its thread, and only then does the script
        // that thread was using disappear.
        ScriptedServer server([&](int fd, const std::atomic<bool>& stop) { script.run(fd, stop); });
        OpenPort port(server.name("rfc2217"));
        QCOMPARE(port.status, ZU_STATUS(ZU_OK));
        // Different settings one after another, so an answer credited to the wrong one would show
        // as a wrong status further on.
        QCOMPARE(ZU_SetBaudRate(port.handle, 115200), expected);
        QCOMPARE(ZU_SetRts(port.handle), expected);
        QCOMPARE(ZU_ClrDtr(port.handle), expected);
        QCOMPARE(ZU_SetFlowControl(port.handle, ZU_FLOW_RTS_CTS, 0x13, 0x11), expected);
        QCOMPARE(ZU_SetDataCharacteristics(port.handle, 1, 2, 1), expected);
    }

    void aStaleAnswerIsDropped()
    {
        // The first answer comes after its request was given up on, in the middle of the third.
        ComPortServer script;
        // The request for 9600 is given up after about 1 s, and 115200 is then answered at once.
        // 57600 goes out at about 1 s with its answer due at 1.4 s, so the late answer for 9600
        // arrives in between, at 1.3 s, and must not be taken for it.
        script.delays = {1300ms, 0ms, 400ms};
        ScriptedServer server([&](int fd, const std::atomic<bool>& stop) { script.run(fd, stop); });
        OpenPort port(server.name("rfc2217"));
        QCOMPARE(port.status, ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetBaudRate(port.handle, 9600), ZU_STATUS(ZU_NO_ANSWER));
        QCOMPARE(ZU_SetBaudRate(port.handle, 115200), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetBaudRate(port.handle, 57600), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_SetRts(port.handle), ZU_STATUS(ZU_OK));
    }

    void aCloseGivesUpTheWaitForAnAnswer()
    {
        // Without delays it never answers a command, so the setter below stays in its wait.
        ComPortServer script;
        ScriptedServer server([&](int fd, const std::atomic<bool>& stop) { script.run(fd, stop); });
        OpenPort port(server.name("rfc2217"));
        QCOMPARE(port.status, ZU_STATUS(ZU_OK));
        // Taken out of `port`, so that its destructor does not close the same handle a second
        // time.
        const ZU_HANDLE handle = std::exchange(port.handle, nullptr);
        std::atomic<ZU_STATUS> status{ZU_OK};
        std::thread setter([&] { status = ZU_SetBaudRate(handle, 115200); });
        // Gives the other thread time to send its request and be waiting when the close comes.
        std::this_thread::sleep_for(200ms);
        const auto closing = Clock::now();
        QCOMPARE(ZU_Close(handle), ZU_STATUS(ZU_OK));
        const auto took = Clock::now() - closing;
        setter.join();
        QCOMPARE(status.load(), ZU_STATUS(ZU_NO_ANSWER));
        // Well within the second the setting would have waited.
        QVERIFY(took < 500ms);
    }

    void lastWordsBeforeTheEndAreRead_data()
    {
        QTest::addColumn<QByteArray>("scheme");
        QTest::addColumn<int>("answersBeforeEnd");
        QTest::newRow("raw TCP, 64 KiB and close") << QByteArray("socket") << 0;
        QTest::newRow("telnet, 64 KiB and close") << QByteArray("rfc2217") << 0;
        QTest::newRow("telnet, an answer then 64 KiB and close") << QByteArray("rfc2217") << 1;
    }

    void lastWordsBeforeTheEndAreRead()
    {
        QFETCH(QByteArray, scheme);
        QFETCH(int, answersBeforeEnd);
        const QByteArray words = everyByteValue(64 * 1024);
        const bool telnet = scheme == "rfc2217";
        ComPortServer script;
        script.delays = {0ms};
        script.answersBeforeEnd = answersBeforeEnd;
        script.lastWords = escaped(words);
        // 0 is handled here because run() cannot end before its first answer. The telnet case
        // sends the option and the reply to the timing mark without waiting to be asked, then the
        // words, and hangs up.
        ScriptedServer server([&](int fd, const std::atomic<bool>& stop) {
            if (!telnet)
                sendAll(fd, words);
            else if (answersBeforeEnd == 0)
                sendAll(fd, kDoComPort + "\xff\xfc\x06" + escaped(words));
            else
                script.run(fd, stop);
        });
        OpenPort port(server.name(scheme.constData()));
        QCOMPARE(port.status, ZU_STATUS(ZU_OK));
        // This command draws the one answer, after which the script sends the words and hangs up.
        if (answersBeforeEnd > 0)
            QCOMPARE(ZU_SetBaudRate(port.handle, 19200), ZU_STATUS(ZU_OK));
        const QByteArray got = port.readToTheEnd();
        // The size is compared first because it tells more about a loss than a bare mismatch of 64
        // KiB would.
        QCOMPARE(got.size(), words.size());
        QVERIFY(got == words);
        // The loss may be reported only once everything received before it has been read.
        QCOMPARE(port.last, ZU_STATUS(ZU_DEVICE_LOST));
        uint32_t written = 0;
        QCOMPARE(ZU_Write(port.handle, "x", 1, &written), ZU_STATUS(ZU_DEVICE_LOST));
    }

    void aBusyPortSaysSo()
    {
        // ser2net's very bytes to a second client of a port in use, then it hangs up.
        const QByteArray busy("\xff\xfb\x03\xff\xfd\x03\xff\xfb\x01\xff\xfe\x01\xff\xfd\x00\xff\xfb\x00"
                              "\xff\xfd,Port already in use\r\n",
                              42);
        // `busy` contains zero bytes, hence its explicit length: 21 bytes of negotiation, 19 of
        // text and the line end make 42. The comma in it is 0x2c, the COM-PORT option.
        ScriptedServer server([&](int fd, const std::atomic<bool>&) { sendAll(fd, busy); });
        const QByteArray name = server.name("rfc2217");
        char message[64] = "stale";
        QCOMPARE(ZU_GetOpenMessage(message, 0), ZU_STATUS(ZU_INVALID_PARAMETER));
        {
            // The scope ends before the message is asked for, so closing the null handle must not
            // clear it.
            OpenPort port(name);
            QCOMPARE(port.status, ZU_STATUS(ZU_DEVICE_BUSY));
            QVERIFY(port.handle == nullptr);
        }
        QCOMPARE(ZU_GetOpenMessage(message, sizeof message), ZU_STATUS(ZU_OK));
        QCOMPARE(QByteArray(message), QByteArray("Port already in use"));
        // Room for four characters and the NUL. The message is still there for a second reading.
        QCOMPARE(ZU_GetOpenMessage(message, 5), ZU_STATUS(ZU_OK));
        QCOMPARE(QByteArray(message), QByteArray("Port"));
        // Another thread's opens are not this one's.
        std::thread([&] { ZU_GetOpenMessage(message, sizeof message); }).join();
        QCOMPARE(QByteArray(message), QByteArray(""));
        // The next open, whatever it gives, forgets it.
        ZU_HANDLE handle = nullptr;
        QCOMPARE(ZU_OpenEx("no such port", ZU_OPEN_BY_DESCRIPTION, &handle), ZU_STATUS(ZU_DEVICE_NOT_FOUND));
        // Old text in the buffer shows that the call itself writes the empty string.
        strcpy(message, "stale");
        ZU_GetOpenMessage(message, sizeof message);
        QCOMPARE(QByteArray(message), QByteArray(""));
    }

    void aServerThatStopsReadingEndsTheConnection()
    {
        // Unacknowledged data ends the connection after the user timeout (20 s); without it the
        // kernel would probe a closed window for many minutes.
        ScriptedServer server([](int fd, const std::atomic<bool>& stop) {
            // A small receive buffer, never read, fills soon, so the writes stall early in the
            // test.
            const int small = 4096;
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            // Keeps the socket open until the test is over, so the loss cannot come from the
            // server hanging up.
            while (!stop)
                std::this_thread::sleep_for(10ms);
        });
        OpenPort port(server.name("socket"));
        QCOMPARE(port.status, ZU_STATUS(ZU_OK));
        const QByteArray block(64 * 1024, 'x');
        ZU_STATUS status = ZU_OK;
        bool blocked = false;
        const auto until = Clock::now() + kScriptBound;
        // Goes on writing after the stall until the library reports the loss. A write that takes
        // nothing is still ZU_OK, and it is remembered in `blocked`.
        while (status == ZU_OK && Clock::now() < until) {
            uint32_t written = 0;
            status = ZU_Write(port.handle, block.constData(), uint32_t(block.size()), &written);
            blocked = blocked || (status == ZU_OK && written == 0);
        }
        // Shows that the connection stalled before it was lost, so the loss is the one this test
        // is about.
        QVERIFY(blocked);
        QCOMPARE(status, ZU_STATUS(ZU_DEVICE_LOST));
        uint32_t queued = 0;
        QCOMPARE(ZU_GetQueueStatus(port.handle, &queued), ZU_STATUS(ZU_DEVICE_LOST));
    }
};

QTEST_GUILESS_MAIN(DriverNetworkFaults)
#include "tst_drivernetworkfaults.moc"
