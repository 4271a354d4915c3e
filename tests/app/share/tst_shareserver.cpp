// SPDX-License-Identifier: MIT
#include "NativeFileName.h"
#include "RealClient.h"
#include "ShareClient.h"
#include "ShareServer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Connects as the relay does, with a small receive buffer, and never reads; waits to be killed.
const char kSleeper[] = R"(
import socket, sys, time
kind, where = sys.argv[1], sys.argv[2]
s = socket.socket(socket.AF_UNIX if kind == 'unix' else socket.AF_INET)
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
s.connect(bytes.fromhex(where) if kind == 'unix' else ('127.0.0.1', int(where)))
time.sleep(3600)
)";

// Opens 16 connections, then one more, and prints what that one gets before it ends; keeps the 16
// until standard input closes.
const char kCrowd[] = R"(
import socket, sys
port = int(sys.argv[1])
kept = [socket.create_connection(('127.0.0.1', port)) for _ in range(16)]
late = socket.create_connection(('127.0.0.1', port))
got = b''
while True:
    b = late.recv(4096)
    if not b:
        break
    got += b
sys.stdout.buffer.write(got)
sys.stdout.buffer.flush()
sys.stdin.read()
)";

// Gives 256 * times bytes counting 0 to 255 over and over, so NUL, line ends and bytes above 127
// all pass through, and a lost or swapped stretch breaks the sequence.
QByteArray everyByte(int times)
{
    QByteArray bytes;
    for (int i = 0; i < 256 * times; ++i)
        bytes += static_cast<char>(i % 256);
    return bytes;
}

// A stream keeps no message boundaries: one send may arrive in several signals, or several sends
// in one. Tests therefore compare the concatenation of all signals, never single ones.
QByteArray joined(const QSignalSpy& spy)
{
    QByteArray bytes;
    for (const QList<QVariant>& emitted : spy)
        bytes += emitted.at(0).toByteArray();
    return bytes;
}

// Text that does not parse gives a default-made ShareAddress instead of reading an empty optional.
ShareAddress address(const QString& text)
{
    const std::optional<ShareAddress> parsed = ShareAddress::parse(text);
    return parsed.value_or(ShareAddress());
}

// A port on 127.0.0.1 that was free a moment ago.
quint16 freePort()
{
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // sin_port stays 0, which makes bind() pick a free port; getsockname() then writes the choice
    // back into where.
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof where;
    ::bind(descriptor, reinterpret_cast<sockaddr*>(&where), length);
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&where), &length);
    ::close(descriptor);
    // The port is stored in network byte order and has to be turned round before use as a number.
    return ntohs(where.sin_port);
}

// A socket file left behind by a listener that ended without removing it.
bool makeStaleSocket(const QByteArray& path)
{
    // Closing a bound unix socket does not remove its file. What stays behind is a socket file
    // that nobody listens on, the state a killed program leaves.
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    // A path longer than sun_path would be cut, and the socket bound under the shortened name;
    // qstrncpy() ends the copy with a NUL either way.
    qstrncpy(where.sun_path, path.constData(), sizeof where.sun_path);
    const bool bound = ::bind(descriptor, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
                       ::listen(descriptor, 1) == 0;
    ::close(descriptor);
    return bound;
}

// lstat() looks at a symbolic link itself, not its target. 0 means that nothing is there, which
// cannot be confused with a real entry because those have a type bit set.
mode_t modeOf(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 ? status.st_mode : 0;
}

} // namespace

// Runs the server in this process against clients that are separate programs, so the bytes cross
// real sockets. The server needs this thread's event loop to notice clients and data, which is why
// the checks that depend on a client use QTRY_ macros: they run the loop while they wait.
class TestShareServer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void bytesGoBothWays_data();
    void bytesGoBothWays();
    void aClientThatStopsReadingIsDropped_data();
    void aClientThatStopsReadingIsDropped();
    void aClientThatStopsSendingStillReads_data();
    void aClientThatStopsSendingStillReads();
    void readingOffHoldsWhatClientsSend();
    void theSeventeenthIsRefused();
    void listensOnTheLoopbackAddressOnly();
    void socketFile_data();
    void socketFile();
    void stopClosesEveryClient_data();
    void stopClosesEveryClient();

private:
    // A share at kind "unix" or "tcp", in folder for unix.
    bool startShare(ShareServer& server, const QString& kind);
    // The relay clients of a row: "socat" on the unix socket, "python" on either.
    std::unique_ptr<RealClient> relay(const QString& program, const QString& kind);
    // Where the Python clients connect.
    QString pythonAddress(const QString& kind) const;

    // Owns the directory for the socket file; replacing or destroying it removes the directory
    // with its contents.
    std::unique_ptr<QTemporaryDir> folder;
    QString socketPath;
    quint16 port = 0;
};

// Qt Test calls this before every test function and again for every data row, so each row starts
// with an empty folder, no socket file and a newly picked port.
void TestShareServer::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    socketPath = folder->filePath(QStringLiteral("share.sock"));
    port = freePort();
}

// Returns what start() returns and leaves the check to the caller, because some rows of
// socketFile() expect a refusal.
bool TestShareServer::startShare(ShareServer& server, const QString& kind)
{
    return server.start(address(kind == u"unix" ? QStringLiteral("unix:") + socketPath
                                                : QStringLiteral("tcp:%1").arg(port)));
}

// The socat client uses the unix path whatever kind says, so socat may be paired only with "unix".
// Any other program name gives the Python relay.
std::unique_ptr<RealClient> TestShareServer::relay(const QString& program, const QString& kind)
{
    if (program == u"socat")
        return std::make_unique<RealClient>(
            QStringLiteral("socat"),
            QStringList{QStringLiteral("-"), QStringLiteral("UNIX-CONNECT:") + socketPath});
    return RealClient::python(RealClient::kRelay, {kind, pythonAddress(kind), QStringLiteral("127.0.0.1")});
}

QString TestShareServer::pythonAddress(const QString& kind) const
{
    // Arguments reach a program as UTF-8, which not every path is.
    return kind == u"unix" ? QString::fromLatin1(NativeFileName::encode(socketPath).toHex())
                           : QString::number(port);
}

void TestShareServer::bytesGoBothWays_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("programs");
    QTest::newRow("socat on unix") << "unix" << QStringList{"socat"};
    QTest::newRow("python on unix") << "unix" << QStringList{"python"};
    QTest::newRow("python on tcp") << "tcp" << QStringList{"python"};
    QTest::newRow("socat and python on unix") << "unix" << QStringList{"socat", "python"};
    QTest::newRow("two pythons on tcp") << "tcp" << QStringList{"python", "python"};
}

void TestShareServer::bytesGoBothWays()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, programs);
    ShareServer server;
    // The spy is attached before any client exists, so no bytes can come in unseen.
    QSignalSpy fromClients(&server, &ShareServer::clientBytes);
    QVERIFY2(startShare(server, kind), qPrintable(server.errorString()));
    std::vector<std::unique_ptr<RealClient>> clients;
    for (const QString& program : programs) {
        clients.push_back(relay(program, kind));
        QVERIFY(clients.back()->started());
    }
    // Connecting is asynchronous, and deliver() must not run before every client has been
    // accepted.
    QTRY_COMPARE(server.clientCount(), int(programs.size()));

    const QByteArray device = everyByte(64);
    // The 16384 bytes go out as 16 pieces of 1000 and a last one of 384, which the std::min()
    // provides. As 1000 is no multiple of 256, the pieces start at differing byte values.
    for (int at = 0; at < device.size(); at += 1000)
        server.deliver(device.constData() + at, std::min<qsizetype>(1000, device.size() - at));
    for (const auto& client : clients)
        QTRY_COMPARE(client->received(), device);

    // One client at a time, so that what the server gives out can be told apart.
    QByteArray sent;
    for (int i = 0; i < int(clients.size()); ++i) {
        // Reversed, so that device bytes echoed back could not pass for client bytes. The index in
        // front tells the clients apart, making 1025 bytes for each.
        QByteArray bytes = everyByte(4);
        std::reverse(bytes.begin(), bytes.end());
        bytes.prepend(static_cast<char>(i));
        clients[i]->send(bytes);
        sent += bytes;
        // Waiting for the whole message before the next client sends keeps the order of sent
        // predictable.
        QTRY_COMPARE(joined(fromClients), sent);
    }
    // Neither direction may have cost a client its connection.
    QCOMPARE(server.clientCount(), int(programs.size()));
}

void TestShareServer::aClientThatStopsReadingIsDropped_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("unix") << "unix";
    QTest::newRow("tcp") << "tcp";
}

void TestShareServer::aClientThatStopsReadingIsDropped()
{
    QFETCH(QString, kind);
    ShareServer server;
    QVERIFY(startShare(server, kind));
    const std::unique_ptr<RealClient> reader = relay(QStringLiteral("python"), kind);
    QTRY_COMPARE(server.clientCount(), 1);
    // The sleeper starts only after the reader has been counted, so the step from 1 to 2 shows
    // that it is the sleeper that connected.
    const std::unique_ptr<RealClient> sleeper = RealClient::python(kSleeper, {kind, pythonAddress(kind)});
    QTRY_COMPARE(server.clientCount(), 2);

    // The flood goes on while the sleeper is dropped, and the reader gets all of it.
    const QByteArray block = everyByte(256);
    qint64 delivered = 0;
    // 48 MiB, which is 768 blocks of 65536 bytes.
    constexpr qint64 kFlood = qint64{48} << 20;
    // -1 stands for "not dropped yet", so that only the first sight of the lower count is
    // recorded.
    qint64 deliveredWhenDropped = -1;
    // deliver() is called without waiting for the sleeper. The inner loop runs the events that
    // move the data, and holds the flood back whenever the reader is more than half of kQueueBytes
    // behind, so that the reader does not fall behind like the sleeper.
    while (delivered < kFlood) {
        server.deliver(block.constData(), block.size());
        delivered += block.size();
        if (deliveredWhenDropped < 0 && server.clientCount() == 1)
            deliveredWhenDropped = delivered;
        // The reader keeps up as a client that reads does; the sleeper does not.
        while (qint64(reader->received().size()) < delivered - 4 * ShareClient::kQueueBytes / 8)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QVERIFY(deliveredWhenDropped > 0);
    // Its queue and the sockets' buffers, not the whole flood.
    QVERIFY2(deliveredWhenDropped < kFlood / 2, qPrintable(QString::number(deliveredWhenDropped)));
    // Getting every byte also proves that the client dropped was the sleeper and not the reader.
    QTRY_COMPARE(qint64(reader->received().size()), delivered);
    // Only the first and the last block are compared; with the exact length, they show that the
    // stream starts and ends in the right place.
    QCOMPARE(reader->received().left(block.size()), block);
    QCOMPARE(reader->received().right(block.size()), block);
    QCOMPARE(server.clientCount(), 1);
}

void TestShareServer::aClientThatStopsSendingStillReads_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("program");
    QTest::newRow("socat on unix") << "unix"
                                   << "socat";
    QTest::newRow("python on tcp") << "tcp"
                                   << "python";
}

void TestShareServer::aClientThatStopsSendingStillReads()
{
    QFETCH(QString, kind);
    QFETCH(QString, program);
    ShareServer server;
    QSignalSpy fromClients(&server, &ShareServer::clientBytes);
    QVERIFY(startShare(server, kind));
    const std::unique_ptr<RealClient> asking = relay(program, kind);
    QTRY_COMPARE(server.clientCount(), 1);
    // As "printf 'status\r' | socat - UNIX-CONNECT:PATH" does.
    asking->send("status\r");
    // Ends only the client's sending side. The server sees end of input, but must keep the
    // connection open because the answer is still to come.
    asking->closeInput();
    QTRY_COMPARE(joined(fromClients), QByteArray("status\r"));
    server.deliver("baud=9600\r\n", 11);
    QTRY_COMPARE(asking->received(), QByteArray("baud=9600\r\n"));
    // Still counted after the answer, so neither the end of input nor the reply made the server
    // let go of it.
    QCOMPARE(server.clientCount(), 1);
    // Gone both ways, a unix client is dropped at once.
    if (kind == u"unix") {
        const std::unique_ptr<RealClient> leaving = relay(QStringLiteral("python"), kind);
        QTRY_COMPARE(server.clientCount(), 2);
        // Killing the process closes both directions, unlike closeInput() above. The count falls
        // back to 1, with the first client staying.
        leaving->kill();
        QTRY_COMPARE(server.clientCount(), 1);
    }
}

void TestShareServer::readingOffHoldsWhatClientsSend()
{
    ShareServer server;
    QSignalSpy fromClients(&server, &ShareServer::clientBytes);
    QVERIFY(startShare(server, QStringLiteral("unix")));
    const std::unique_ptr<RealClient> early = relay(QStringLiteral("python"), QStringLiteral("unix"));
    QTRY_COMPARE(server.clientCount(), 1);
    // Set after early was accepted, so the switch has to reach a client that is already connected.
    server.setReading(false);
    early->send("early ");
    // One that comes while reading is off waits as well.
    const std::unique_ptr<RealClient> late = relay(QStringLiteral("socat"), QStringLiteral("unix"));
    QTRY_COMPARE(server.clientCount(), 2);
    late->send("late ");
    // That nothing arrives cannot be waited for with QTRY_, so the bytes get a fixed 200 ms in
    // which they could have come through.
    QTest::qWait(200);
    QCOMPARE(fromClients.count(), 0);
    // Reading off holds only what clients send.
    server.deliver("out", 3);
    QTRY_COMPARE(early->received(), QByteArray("out"));
    QTRY_COMPARE(late->received(), QByteArray("out"));
    server.setReading(true);
    // "early " is 6 bytes and "late " is 5. The wait is on the total, because the order of two
    // clients is not fixed; the next check accepts either one.
    QTRY_COMPARE(joined(fromClients).size(), qsizetype(11));
    QVERIFY(joined(fromClients) == "early late " || joined(fromClients) == "late early ");
}

void TestShareServer::theSeventeenthIsRefused()
{
    ShareServer server;
    QVERIFY(startShare(server, QStringLiteral("tcp")));
    const std::unique_ptr<RealClient> crowd = RealClient::python(kCrowd, {QString::number(port)});
    // The script prints only after the extra connection has ended, so seeing the refusal also
    // shows that the server closed that connection.
    QTRY_COMPARE(crowd->received(), ShareServer::refusal());
    // The refused connection is not counted. The script's fixed 16 has to match kMaxClients, or
    // this comparison fails.
    QCOMPARE(server.clientCount(), ShareServer::kMaxClients);
    // The end of standard input lets the script exit, which closes its 16 connections. The check
    // after it delivers one more byte at every try, to provoke the write that fails.
    crowd->closeInput();
    // Over TCP a client that went looks like one that only stopped sending, until a write fails.
    QTRY_VERIFY((server.deliver("x", 1), server.clientCount() == 0));
    // Places come free again.
    const std::unique_ptr<RealClient> next = relay(QStringLiteral("python"), QStringLiteral("tcp"));
    QTRY_COMPARE(server.clientCount(), 1);
}

void TestShareServer::listensOnTheLoopbackAddressOnly()
{
    ShareServer server;
    QVERIFY(startShare(server, QStringLiteral("tcp")));
    // Another loopback address reaches a socket bound to every address, but not this one.
    const std::unique_ptr<RealClient> elsewhere = RealClient::python(
        RealClient::kRelay, {QStringLiteral("tcp"), QString::number(port), QStringLiteral("127.0.0.2")});
    // An exit status above 0 means that the relay failed, and the error text then shows that it
    // was refused, not that it broke for some other reason.
    QVERIFY(elsewhere->waitForExit() > 0);
    QVERIFY(elsewhere->errors().contains("ConnectionRefusedError"));
    const std::unique_ptr<RealClient> here = relay(QStringLiteral("python"), QStringLiteral("tcp"));
    QTRY_COMPARE(server.clientCount(), 1);
}

void TestShareServer::socketFile_data()
{
    // before names what is at the path when the share starts, and shares tells whether it may
    // start. Only an empty place or a socket without a listener may be taken over; anything else
    // has to be left as it is.
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("shares");
    QTest::newRow("none") << "none" << true;
    QTest::newRow("stale socket") << "stale socket" << true;
    QTest::newRow("regular file") << "regular file" << false;
    QTest::newRow("directory") << "directory" << false;
    QTest::newRow("socket of a running share") << "running share" << false;
    QTest::newRow("symbolic link to a file") << "symbolic link" << false;
}

void TestShareServer::socketFile()
{
    QFETCH(QString, before);
    QFETCH(bool, shares);
    // A name that is not UTF-8, to be made and removed by its very bytes.
    socketPath = NativeFileName::decode(QFile::encodeName(folder->path()) + "/sh\xe4re");
    // Byte 0xE4 followed by 'r' is not valid UTF-8, so the name must survive decode() and encode()
    // unchanged. The system calls below use these raw bytes.
    const QByteArray path = NativeFileName::encode(socketPath);
    const QByteArray target = QFile::encodeName(folder->filePath(QStringLiteral("target")));
    ShareServer running;
    // QTemporaryDir cannot remove what it cannot name.
    const auto removeMade = qScopeGuard([&] {
        ::unlink(path.constData());
        ::rmdir(path.constData());
    });
    if (before == u"stale socket") {
        QVERIFY(makeStaleSocket(path));
    } else if (before == u"regular file" || before == u"symbolic link") {
        // For the link row the content goes into target and the link is put at path, so both a
        // removed link and an overwritten target would be noticed.
        QFile file;
        QVERIFY(NativeFileName::open(file, NativeFileName::decode(before == u"regular file" ? path : target),
                                     QIODevice::WriteOnly));
        file.write("kept");
        file.close();
        if (before == u"symbolic link")
            QCOMPARE(::symlink(target.constData(), path.constData()), 0);
    } else if (before == u"directory") {
        QCOMPARE(::mkdir(path.constData(), 0700), 0);
    } else if (before == u"running share") {
        QVERIFY(startShare(running, QStringLiteral("unix")));
    }
    // Taken after the row's setup and before the start, for comparison once the share has been
    // refused.
    const mode_t modeBefore = modeOf(path);

    // Whatever the umask lets through, the socket is the user's alone.
    const mode_t umaskBefore = ::umask(0);
    ShareServer server;
    // The old umask is put back before the first check, because a failing QCOMPARE returns at once
    // and would leave the process with a umask of 0.
    const bool started = startShare(server, QStringLiteral("unix"));
    ::umask(umaskBefore);
    QCOMPARE(started, shares);
    if (!shares) {
        QVERIFY(!server.errorString().isEmpty());
        // Compares type and permissions together. As modeOf() does not follow links, a link
        // replaced by something else would show too.
        QCOMPARE(modeOf(path), modeBefore);
        if (before == u"regular file" || before == u"symbolic link") {
            // The name given here serves the link row; the regular file row opens socketPath
            // instead, through NativeFileName because of its bytes.
            QFile kept(QFile::decodeName(target));
            if (before == u"regular file")
                QVERIFY(NativeFileName::open(kept, socketPath, QIODevice::ReadOnly));
            else
                QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("kept"));
        }
        // The refused start must not have harmed the share already there: a new client at the same
        // path still reaches running.
        if (before == u"running share") {
            const std::unique_ptr<RealClient> client =
                relay(QStringLiteral("python"), QStringLiteral("unix"));
            QTRY_COMPARE(running.clientCount(), 1);
        }
        return;
    }
    // With the umask at 0, nothing but the server itself can have narrowed the permissions to
    // 0600.
    QCOMPARE(modeOf(path), mode_t(S_IFSOCK | 0600));
    const std::unique_ptr<RealClient> client = relay(QStringLiteral("python"), QStringLiteral("unix"));
    QTRY_COMPARE(server.clientCount(), 1);
    server.stop();
    // 0 is modeOf()'s answer for nothing there, so stop() has removed the socket file.
    QCOMPARE(modeOf(path), mode_t(0));
}

void TestShareServer::stopClosesEveryClient_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("unix") << "unix";
    QTest::newRow("tcp") << "tcp";
}

void TestShareServer::stopClosesEveryClient()
{
    QFETCH(QString, kind);
    ShareServer server;
    QSignalSpy counts(&server, &ShareServer::clientCountChanged);
    QVERIFY(startShare(server, kind));
    const std::unique_ptr<RealClient> first = relay(QStringLiteral("python"), kind);
    // socat knows only the unix path here, so the tcp row uses a second Python relay.
    const std::unique_ptr<RealClient> second =
        relay(kind == u"unix" ? QStringLiteral("socat") : QStringLiteral("python"), kind);
    QTRY_COMPARE(server.clientCount(), 2);
    server.stop();
    QVERIFY(!server.isSharing());
    // Checked without QTRY_, so stop() must have dropped the clients and reported the count of 0
    // by the time it returns.
    QCOMPARE(server.clientCount(), 0);
    QCOMPARE(counts.last().at(0).toInt(), 0);
    // Each relay ends when its socket does.
    QVERIFY(first->waitForExit() >= 0);
    QVERIFY(second->waitForExit() >= 0);
    const std::unique_ptr<RealClient> late = relay(QStringLiteral("python"), kind);
    // A client that comes after stop() must fail. On unix the socket file is gone, while on tcp
    // the port no longer listens, hence the two error names.
    QVERIFY(late->waitForExit() > 0);
    QVERIFY(late->errors().contains(kind == u"unix" ? "FileNotFoundError" : "ConnectionRefusedError"));
    // A file put where the socket was is not the share's to remove.
    if (kind == u"unix") {
        // The same server object is started again after stop(), so stopping must leave it fit for
        // another start.
        QVERIFY(startShare(server, kind));
        // Swaps the socket for an ordinary file of the same name while the share runs. stop() has
        // to notice that the file is no longer its own and leave it.
        QFile::remove(socketPath);
        QFile replacement(socketPath);
        QVERIFY(replacement.open(QIODevice::WriteOnly));
        replacement.close();
        server.stop();
        QVERIFY(QFile::exists(socketPath));
    }
}

// Makes a QCoreApplication without a GUI: the sockets need an event loop, but the test needs no
// display.
QTEST_GUILESS_MAIN(TestShareServer)
#include "tst_shareserver.moc"
