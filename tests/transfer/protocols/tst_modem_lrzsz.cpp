// SPDX-License-Identifier: MIT
// The engines against lrzsz (rx, rb, sx, sb) on a socat pseudo-terminal pair: every protocol both
// ways, byte for byte, and far ends that babble, go silent or cancel.
#include "FileDescriptor.h"
#include "MemorySink.h"
#include "MemorySource.h"
#include "ModemPayloads.h"
#include "ModemPump.h"
#include "ModemReceiver.h"
#include "ModemSender.h"
#include "PtyLine.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <signal.h>

#include <future>
#include <optional>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(ModemProtocol)

namespace {

constexpr std::chrono::seconds kTransferLimit{60};
constexpr std::chrono::seconds kExitWait{10};
constexpr std::chrono::milliseconds kLastAckWait{500};
constexpr int kMiB = 1 << 20;
// Far enough into a 1 MiB transfer that it is under way, far from its end.
constexpr uint64_t kMidway = 100000;
// Timeouts of a minute pass within a second.
constexpr int kSpeedUp = 200;

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The engine's end, opened by the test.
class Line : public PtyLine {
public:
    Line() : ours_(::open(ourPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}

    bool isValid() const { return PtyLine::isValid() && ours_; }
    int fd() const { return ours_.get(); }

private:
    FileDescriptor ours_;
};

constexpr int kSizes[] = {0, 1, 127, 128, 129, 1023, 1024, 1025};

void addSizes(const char* name, ModemProtocol protocol, bool withMiB)
{
    for (const int size : kSizes)
        QTest::addRow("%s %d", name, size) << protocol << size;
    if (withMiB)
        QTest::addRow("%s %d", name, kMiB) << protocol << kMiB;
}

struct Sent {
    bool lineUp = false;
    ModemEngine::State state = ModemEngine::State::Running;
    std::string failure;
    uint64_t acknowledged = 0;
    int exitStatus = -1;
    QByteArray received;
    QByteArray expected;
};

// Sends data as firmware.bin to rx (-c for XMODEM, so both kinds of check are covered) or rb.
Sent sendToLrzsz(ModemProtocol protocol, QByteArray data)
{
    Sent sent;
    Line line;
    const bool ymodem = protocol == ModemProtocol::Ymodem;
    std::vector<std::string> command{PtyLine::lrzsz(ymodem ? "rb" : "rx"), "-b"};
    if (protocol == ModemProtocol::Xmodem)
        command.push_back("-c");
    if (!ymodem)
        command.push_back("got.bin");
    sent.lineUp = line.isValid() && line.startPeer(command);
    if (!sent.lineUp)
        return sent;
    MemorySource source(data);
    ModemSender sender(protocol, "/somewhere/else/firmware.bin", uint64_t(data.size()), source);
    ModemPump pump(sender, line.fd());
    // rx ends by flushing its terminal, and on a pseudo-terminal that can take its last ACK (the
    // EOT's) with it. When rx is gone, that ACK is all the sender could still wait for.
    std::optional<std::chrono::steady_clock::time_point> peerGone;
    pump.run(kTransferLimit, [&] {
        if (!peerGone && !line.peer.isRunning())
            peerGone = std::chrono::steady_clock::now();
        if (peerGone && std::chrono::steady_clock::now() - *peerGone > kLastAckWait)
            sender.stop();
    });
    sent.state = sender.state();
    sent.failure = sender.failure();
    sent.acknowledged = sender.bytes();
    sent.exitStatus = line.peer.waitForExit(kExitWait);
    sent.received = fileContents(line.file(ymodem ? "firmware.bin" : "got.bin"));
    sent.expected = ymodem ? data : padded(data);
    return sent;
}

} // namespace

class tst_modem_lrzsz : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char* program : {"rx", "rb", "sx", "sb"}) {
            if (QStandardPaths::findExecutable(QString::fromStdString(PtyLine::lrzsz(program))).isEmpty())
                QFAIL("lrzsz is not installed (scripts/install-deps.sh installs it)");
        }
    }

    // The sizes run side by side, each on a pair of its own: lrzsz's receivers wait for a second
    // of quiet at the start and after each EOT.
    void sendsToLrzsz_data()
    {
        QTest::addColumn<ModemProtocol>("protocol");
        QTest::addColumn<bool>("withMiB");
        QTest::newRow("XMODEM to rx -c") << ModemProtocol::Xmodem << true;
        QTest::newRow("XMODEM-1K to rx") << ModemProtocol::Xmodem1k << true;
        QTest::newRow("YMODEM to rb") << ModemProtocol::Ymodem << true;
    }
    void sendsToLrzsz()
    {
        QFETCH(ModemProtocol, protocol);
        QFETCH(bool, withMiB);
        std::vector<int> sizes(std::begin(kSizes), std::end(kSizes));
        if (withMiB)
            sizes.push_back(kMiB);
        std::vector<std::future<Sent>> running;
        for (const int size : sizes)
            running.push_back(std::async(std::launch::async, sendToLrzsz, protocol, randomBytes(size)));
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const Sent sent = running[i].get();
            const QByteArray size = QByteArray::number(sizes[i]);
            QVERIFY2(sent.lineUp, size);
            // Stopped: rx was gone with every block acknowledged (sendToLrzsz tells why).
            QVERIFY2(sent.state == ModemEngine::State::Finished || sent.state == ModemEngine::State::Stopped,
                     size + ": " + sent.failure.c_str());
            QVERIFY2(sent.acknowledged == uint64_t(sizes[i]), size);
            QVERIFY2(sent.exitStatus == 0, size + ": exit status " + QByteArray::number(sent.exitStatus));
            QVERIFY2(sent.received == sent.expected, size);
        }
    }

    void receivesFromLrzsz_data()
    {
        QTest::addColumn<ModemProtocol>("protocol");
        QTest::addColumn<int>("size");
        addSizes("XMODEM from sx", ModemProtocol::Xmodem, true);
        addSizes("XMODEM-1K from sx -k", ModemProtocol::Xmodem1k, true);
        addSizes("YMODEM from sb", ModemProtocol::Ymodem, true);
    }
    void receivesFromLrzsz()
    {
        QFETCH(ModemProtocol, protocol);
        QFETCH(int, size);
        Line line;
        QVERIFY(line.isValid());
        const QByteArray data = randomBytes(size);
        QVERIFY(line.write("firmware.bin", data));
        std::vector<std::string> command{PtyLine::lrzsz(protocol == ModemProtocol::Ymodem ? "sb" : "sx"),
                                         "-b"};
        if (protocol == ModemProtocol::Xmodem1k)
            command.push_back("-k");
        command.push_back("firmware.bin");
        QVERIFY(line.startPeer(command));
        MemorySink sink;
        ModemReceiver receiver(protocol, sink);
        ModemPump pump(receiver, line.fd());
        QVERIFY(pump.run(kTransferLimit));
        QCOMPARE(QString::fromStdString(receiver.failure()), QString());
        QCOMPARE(receiver.state(), ModemEngine::State::Finished);
        QCOMPARE(line.peer.waitForExit(kExitWait), 0);
        QCOMPARE(sink.files.size(), 1);
        if (protocol == ModemProtocol::Ymodem) {
            QCOMPARE(sink.files[0].name, QByteArray("firmware.bin"));
            QCOMPARE(sink.files[0].data, data);
        } else {
            // sx sends what is left after the last whole 1024 bytes in 128-byte blocks, or one more 1K
            // block.
            QCOMPARE(sink.files[0].data.left(size), data);
            QVERIFY(sink.files[0].data.mid(size).count(char(ModemBlock::kPadding)) ==
                    sink.files[0].data.size() - size);
        }
    }

    void takesEveryFileOfAnSbBatch()
    {
        Line line;
        QVERIFY(line.isValid());
        const QByteArray one = randomBytes(3000);
        const QByteArray two = randomBytes(5);
        QVERIFY(line.write("one.bin", one) && line.write("two.bin", two));
        QVERIFY(line.startPeer({PtyLine::lrzsz("sb"), "-b", "one.bin", "two.bin"}));
        MemorySink sink;
        ModemReceiver receiver(ModemProtocol::Ymodem, sink);
        ModemPump pump(receiver, line.fd());
        QVERIFY(pump.run(kTransferLimit));
        QCOMPARE(receiver.state(), ModemEngine::State::Finished);
        QCOMPARE(sink.files.size(), 2);
        QCOMPARE(sink.files[0].name + sink.files[1].name, QByteArray("one.bintwo.bin"));
        QCOMPARE(sink.files[0].data, one);
        QCOMPARE(sink.files[1].data, two);
    }

    // lrzsz goes silent (stopped) midway, or cancels, or our side stops. lrzsz cancels on a signal,
    // but then flushes its terminal, which on a pseudo-terminal drops the CANs; so it is stopped,
    // and its cancel sequence (ten CANs, ten backspaces) is written in its place.
    void farEndFailsMidway_data()
    {
        QTest::addColumn<bool>("sending");
        QTest::addColumn<bool>("cancels");
        QTest::addColumn<bool>("weStop");
        QTest::addColumn<QString>("why");
        QTest::newRow("rb goes silent") << true << false << false << "No answer after 10 tries at block ";
        QTest::newRow("rb cancels") << true << true << false << "The receiver cancelled";
        QTest::newRow("we stop, rb ends") << true << false << true << "Stopped";
        QTest::newRow("sb goes silent")
            << false << false << false << "Nothing usable came from the sender for 60 s";
        QTest::newRow("sb cancels") << false << true << false << "The sender cancelled";
        QTest::newRow("we stop, sb ends") << false << false << true << "Stopped";
    }
    void farEndFailsMidway()
    {
        QFETCH(bool, sending);
        QFETCH(bool, cancels);
        QFETCH(bool, weStop);
        QFETCH(QString, why);
        Line line;
        QVERIFY(line.isValid());
        const QByteArray data = randomBytes(kMiB);
        MemorySource source(data);
        MemorySink sink;
        std::optional<ModemSender> sender;
        std::optional<ModemReceiver> receiver;
        if (sending) {
            QVERIFY(line.startPeer({PtyLine::lrzsz("rb"), "-b"}));
            sender.emplace(ModemProtocol::Ymodem, "firmware.bin", uint64_t(kMiB), source);
        } else {
            QVERIFY(line.write("firmware.bin", data));
            QVERIFY(line.startPeer({PtyLine::lrzsz("sb"), "-b", "firmware.bin"}));
            receiver.emplace(ModemProtocol::Ymodem, sink);
        }
        ModemEngine& engine = sending ? static_cast<ModemEngine&>(*sender) : *receiver;
        ModemPump pump(engine, line.fd());
        bool struck = false;
        QVERIFY(pump.run(kTransferLimit, [&] {
            if (struck || engine.bytes() < kMidway)
                return;
            struck = true;
            if (weStop) {
                engine.stop();
                return;
            }
            kill(line.peer.pid(), SIGSTOP);
            const QByteArray cancel = QByteArray(10, char(ModemBlock::kCan)) + QByteArray(10, '\b');
            if (cancels)
                QVERIFY(::write(line.theirs(), cancel.constData(), size_t(cancel.size())) == cancel.size());
            pump.setSpeedUp(kSpeedUp);
        }));
        QVERIFY2(QString::fromStdString(engine.failure()).startsWith(why), engine.failure().c_str());
        kill(line.peer.pid(), SIGCONT);
        // The far end learns of our stop and gives up itself.
        if (weStop)
            QVERIFY(line.peer.waitForExit(kExitWait) > 0);
        if (!sending)
            QVERIFY(sink.files[0].data.size() >= qsizetype(kMidway) && data.startsWith(sink.files[0].data));
    }

    // The test plays a far end that answers everything with text, as a shell or a boot monitor
    // would: neither engine takes it for the protocol.
    void farEndAnswersGarbage_data()
    {
        QTest::addColumn<bool>("sending");
        QTest::addColumn<QString>("why");
        QTest::newRow("sending") << true << "No answer from the receiver in 60 s";
        QTest::newRow("receiving") << false << "Nothing usable came from the sender for 60 s";
    }
    void farEndAnswersGarbage()
    {
        QFETCH(bool, sending);
        QFETCH(QString, why);
        Line line;
        QVERIFY(line.isValid());
        MemorySource source(randomBytes(5000));
        MemorySink sink;
        std::optional<ModemSender> sender;
        std::optional<ModemReceiver> receiver;
        if (sending)
            sender.emplace(ModemProtocol::Ymodem, "firmware.bin", 5000, source);
        else
            receiver.emplace(ModemProtocol::Ymodem, sink);
        ModemEngine& engine = sending ? static_cast<ModemEngine&>(*sender) : *receiver;
        ModemPump pump(engine, line.fd());
        pump.setSpeedUp(kSpeedUp);
        const QByteArray babble = "Unknown command 'loady' - try 'help'\r\n=> ";
        QVERIFY(pump.run(kTransferLimit, [&] {
            char heard[256];
            if (::read(line.theirs(), heard, sizeof heard) > 0 || sending)
                QVERIFY(::write(line.theirs(), babble.constData(), size_t(babble.size())) >= 0);
        }));
        QCOMPARE(QString::fromStdString(engine.failure()), why);
        QVERIFY(sink.files.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_modem_lrzsz)
#include "tst_modem_lrzsz.moc"
