// SPDX-License-Identifier: MIT
// The engines against each other and against scripted far ends, on a wire in memory with a clock
// of the test's own: no pseudo-terminal, no waiting.
#include "MemorySink.h"
#include "MemorySource.h"
#include "ModemPayloads.h"
#include "ModemReceiver.h"
#include "ModemSender.h"
#include "SafeFileName.h"
#include "YmodemHeader.h"

#include <QtTest>

#include <functional>
#include <set>

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Filter = std::function<void(Bytes&)>;

// Lets the protocol travel through the test tables, where addColumn and QFETCH need a registered
// type.
Q_DECLARE_METATYPE(ModemProtocol)

namespace {

// The step sets how finely elapsed time is measured. The limit bounds a run that never ends, and
// lies well above the longest wait expected here, 120 s.
constexpr std::chrono::milliseconds kStep{100};
constexpr std::chrono::milliseconds kLimit{400s};

// A far end played by the test: each byte it hears gets the answer the script gives.
class ScriptedEnd : public ModemEngine {
public:
    using Script = std::function<Bytes(uint8_t)>;
    explicit ScriptedEnd(Script script) : ModemEngine(ModemProtocol::Xmodem), script_(std::move(script)) {}

    Bytes heard;

private:
    // Answers pile up in the outgoing bytes, one per byte heard. A whole block received at once
    // can therefore yield over a thousand answers, which the other engine then gets in a single
    // delivery.
    void take(uint8_t byte) override
    {
        heard.push_back(byte);
        const Bytes answer = script_(byte);
        outgoing().insert(outgoing().end(), answer.begin(), answer.end());
    }
    // Sets a new deadline instead of failing, so that a run ends through the engine under test and
    // not through its scripted peer.
    void timeUp() override { setDeadline(kLimit); }

    Script script_;
};

// The two ends joined by a wire that may drop or change bytes on their way. Time passes in steps
// whenever the line is idle, until the engine under test and its peer have both ended (a scripted
// end never does). Answers the time it took.
std::chrono::milliseconds run(ModemEngine& a, ModemEngine& b, const Filter& aToB = {},
                              const Filter& bToA = {})
{
    // A scripted end counts as ended from the start. The loop then lasts exactly until the real
    // engine stops, and with two real engines until both have.
    const auto ended = [](ModemEngine& e) {
        return !e.isRunning() || dynamic_cast<ScriptedEnd*>(&e) != nullptr;
    };
    std::chrono::milliseconds elapsed{0};
    // One round carries a's bytes to b and then b's answer back to a. The clock moves only when
    // both directions are empty after filtering, so a dropped byte can make a round idle and start
    // the wait for a retry. An exchange without any waiting takes 0 ms, which is why many failures
    // below expect 0 seconds.
    while (!(ended(a) && ended(b)) && elapsed < kLimit) {
        Bytes forward = a.takeOutgoing();
        if (aToB)
            aToB(forward);
        b.receive(forward.data(), forward.size());
        Bytes back = b.takeOutgoing();
        if (bToA)
            bToA(back);
        a.receive(back.data(), back.size());
        if (forward.empty() && back.empty()) {
            a.tick(kStep);
            b.tick(kStep);
            elapsed += kStep;
        }
    }
    // The last word of the one that ended, such as its cancel.
    Bytes last = a.takeOutgoing();
    b.receive(last.data(), last.size());
    last = b.takeOutgoing();
    a.receive(last.data(), last.size());
    return elapsed;
}

// Builds a block with a CRC. Data shorter than the block size is filled up with the pad byte, so
// an empty data argument with the default pad gives a block of zeros.
Bytes frame(uint8_t number, const Bytes& data, std::size_t blockSize = ModemBlock::kShortSize,
            uint8_t pad = 0)
{
    Bytes block;
    ModemBlock::frame(number, data.data(), data.size(), blockSize, ModemBlock::Check::Crc, pad, block);
    return block;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A sender that puts out the given stream when asked with C, then says nothing.
ScriptedEnd::Script sendsOnPoll(Bytes stream)
{
    // The flag lives inside the lambda, so each copy of the script carries its own. A test calls
    // the copy it fetched, and the one in the table stays unsent. Acknowledgements and NAKs get no
    // answer, so whatever the stream lacks never comes.
    return [stream, sent = false](uint8_t byte) mutable {
        if (byte != ModemBlock::kCrcRequest || sent)
            return Bytes();
        sent = true;
        return stream;
    };
}

} // namespace

class tst_modem_engines : public QObject {
    Q_OBJECT

private slots:
    void transfersEverySize_data()
    {
        QTest::addColumn<ModemProtocol>("protocol");
        QTest::addColumn<int>("size");
        for (const ModemProtocol protocol :
             {ModemProtocol::Xmodem, ModemProtocol::Xmodem1k, ModemProtocol::Ymodem}) {
            // The sizes sit on and beside the 128 and 1024 byte block limits, plus an empty file.
            // With 128-byte blocks, 70000 bytes need 547 blocks, so the one-byte block number
            // wraps past 255 twice.
            for (const int size : {0, 1, 127, 128, 129, 1023, 1024, 1025, 70000}) {
                QTest::addRow("%s %d", modemProtocolName(protocol).data(), size) << protocol << size;
            }
        }
    }
    void transfersEverySize()
    {
        QFETCH(ModemProtocol, protocol);
        QFETCH(int, size);
        const QByteArray data = randomBytes(size);
        MemorySource source(data);
        MemorySink sink;
        // The sender gets a full path, while the YMODEM check below expects only its last part to
        // reach the receiver.
        ModemSender sender(protocol, "/home/me/images/firmware.bin", uint64_t(size), source);
        ModemReceiver receiver(protocol, sink);
        run(sender, receiver);
        QCOMPARE(sender.state(), ModemEngine::State::Finished);
        QCOMPARE(receiver.state(), ModemEngine::State::Finished);
        // The count covers the file's own bytes, without the padding of the last block.
        QCOMPARE(sender.bytes(), uint64_t(size));
        QCOMPARE(sender.retries(), 0u);
        QCOMPARE(receiver.retries(), 0u);
        QCOMPARE(sink.files.size(), 1);
        QVERIFY(sink.files[0].closed);
        if (protocol == ModemProtocol::Ymodem) {
            QCOMPARE(sink.files[0].name, QByteArray("firmware.bin"));
            QCOMPARE(sink.files[0].size, std::optional<uint64_t>(size));
            QCOMPARE(sink.files[0].data, data);
        } else {
            // XMODEM sends no size, so the receiver cannot cut the padding off. A last block of
            // 1024 is used only for more than 896 bytes, so the padding ends at the next multiple
            // of 128 with either block size: 1023 bytes become 1024, and 1025 become 1152.
            QCOMPARE(sink.files[0].data, padded(data));
        }
    }

    // The sender's blocks: 1024 bytes while more than 896 are left, then 128-byte ones.
    void blockSizesOnTheWire_data()
    {
        QTest::addColumn<ModemProtocol>("protocol");
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("blocks");
        QTest::newRow("XMODEM 129") << ModemProtocol::Xmodem << 129 << QList<int>{128, 128};
        QTest::newRow("XMODEM-1K 1025") << ModemProtocol::Xmodem1k << 1025 << QList<int>{1024, 128};
        // After the first block 976 bytes are left, still more than 896, so the second block is a
        // long one too.
        QTest::newRow("XMODEM-1K 2000") << ModemProtocol::Xmodem1k << 2000 << QList<int>{1024, 1024};
        // After the first block exactly 896 bytes are left. That is not more than 896, so they go
        // out as seven short blocks.
        QTest::newRow("XMODEM-1K 1920")
            << ModemProtocol::Xmodem1k << 1920 << QList<int>{1024, 128, 128, 128, 128, 128, 128, 128};
        // The short blocks at both ends are block 0 with the name and the empty block 0 that
        // closes the batch. The 1000 bytes of data fit the long one between them.
        QTest::newRow("YMODEM 1000") << ModemProtocol::Ymodem << 1000 << QList<int>{128, 1024, 128};
    }
    void blockSizesOnTheWire()
    {
        QFETCH(ModemProtocol, protocol);
        QFETCH(int, size);
        QFETCH(QList<int>, blocks);
        MemorySource source(randomBytes(size));
        MemorySink sink;
        ModemSender sender(protocol, "f", uint64_t(size), source);
        ModemReceiver receiver(protocol, sink);
        QList<int> seen;
        // Looks only at the first byte of each delivery, which is enough because the sender waits
        // for an answer after each block and so puts out one at a time. The end-of-file byte is no
        // block and is skipped.
        run(sender, receiver, [&](Bytes& bytes) {
            if (!bytes.empty() && bytes[0] != ModemBlock::kEot)
                seen.append(int(ModemBlock::dataSize(bytes[0])));
        });
        QCOMPARE(receiver.state(), ModemEngine::State::Finished);
        QCOMPARE(seen, blocks);
    }

    // A receiver whose C goes unanswered asks with NAK, and the blocks carry a checksum.
    void checksumWhenCrcIsNotAnswered()
    {
        const QByteArray data = randomBytes(300);
        MemorySource source(data);
        MemorySink sink;
        ModemSender sender(ModemProtocol::Xmodem, "f", 300, source);
        ModemReceiver receiver(ModemProtocol::Xmodem, sink);
        Bytes polls;
        QList<std::size_t> blockLengths;
        const auto elapsed = run(
            sender, receiver,
            [&](Bytes& bytes) {
                // Single bytes such as the end-of-file mark are left out, so only whole blocks are
                // measured.
                if (bytes.size() > 1)
                    blockLengths.append(bytes.size());
            },
            [&](Bytes& bytes) {
                // Swallows the first three polls and lets everything after them pass, so the
                // sender first hears the fourth poll.
                if (polls.size() < 3 && !bytes.empty()) {
                    polls.push_back(bytes[0]);
                    bytes.clear();
                }
            });
        QCOMPARE(polls, Bytes(3, ModemBlock::kCrcRequest));
        // The polls go out at 0, 3 and 6 s, and the NAK that gets through follows at 9 s.
        QCOMPARE(elapsed.count() / 1000, 9);
        QCOMPARE(sink.files[0].data, padded(data));
        // The 300 bytes take three blocks of 128. Each ends in a single checksum byte, where a CRC
        // would take two.
        QCOMPARE(blockLengths, QList<std::size_t>(3, ModemBlock::kHeaderSize + 128 + 1));
    }

    // A lost acknowledgement or a damaged block costs one retry and nothing of the data.
    void recoversFromOneFault_data()
    {
        QTest::addColumn<ModemProtocol>("protocol");
        QTest::addColumn<bool>("damageBlock");
        QTest::newRow("XMODEM lost ACK") << ModemProtocol::Xmodem << false;
        QTest::newRow("YMODEM lost ACK") << ModemProtocol::Ymodem << false;
        QTest::newRow("XMODEM-1K damaged block") << ModemProtocol::Xmodem1k << true;
        QTest::newRow("YMODEM damaged block") << ModemProtocol::Ymodem << true;
    }
    void recoversFromOneFault()
    {
        QFETCH(ModemProtocol, protocol);
        QFETCH(bool, damageBlock);
        const QByteArray data = randomBytes(5000);
        MemorySource source(data);
        MemorySink sink;
        ModemSender sender(protocol, "f", 5000, source);
        ModemReceiver receiver(protocol, sink);
        int blocks = 0;
        int answers = 0;
        run(
            sender, receiver,
            [&](Bytes& bytes) {
                // The counter moves only in rows that damage a block, and only for deliveries long
                // enough to be one. Byte 100 lies within the data, so the flipped bit breaks the
                // CRC and not the block's header. The repeat is counted as the fourth block and
                // passes unharmed. Under YMODEM the first block counted is block 0, so the third
                // is data block 2.
                if (damageBlock && bytes.size() > 100 && ++blocks == 3)
                    bytes[100] ^= 1;
            },
            [&](Bytes& bytes) {
                // Drops the whole third delivery that starts with an acknowledgement. The receiver
                // already has that block, so the sender's repeat of it is a duplicate.
                if (!damageBlock && !bytes.empty() && bytes[0] == ModemBlock::kAck && ++answers == 3)
                    bytes.clear();
            });
        QCOMPARE(sender.state(), ModemEngine::State::Finished);
        QCOMPARE(receiver.state(), ModemEngine::State::Finished);
        QCOMPARE(sender.retries(), 1u);
        // A damaged block costs both sides a retry. After a lost acknowledgement only the sender
        // counts one, since the receiver had taken the block the first time.
        QCOMPARE(receiver.retries(), damageBlock ? 1u : 0u);
        // XMODEM pads the 5000 bytes to 5120, so only the file's own length is compared. A
        // repeated block stored twice would shift the bytes after it and fail here.
        QCOMPARE(sink.files[0].data.left(5000), data);
    }

    void senderFailures_data()
    {
        QTest::addColumn<ScriptedEnd::Script>("receiver");
        QTest::addColumn<qsizetype>("readFailsAt");
        QTest::addColumn<QString>("why");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("cancels");
        // Makes a far end that answers the first byte it hears with a C and each later byte with
        // the given answer. The first byte is normally the one the test feeds in before the run.
        const auto afterPoll = [](Bytes answer) {
            return ScriptedEnd::Script([answer, polled = false](uint8_t) mutable {
                const bool first = !polled;
                polled = true;
                return first ? Bytes{ModemBlock::kCrcRequest} : answer;
            });
        };
        QTest::newRow("silent") << ScriptedEnd::Script([](uint8_t) { return Bytes(); }) << qsizetype(-1)
                                << "No answer from the receiver in 60 s" << 60 << true;
        QTest::newRow("refuses") << afterPoll({ModemBlock::kNak}) << qsizetype(-1)
                                 << "The receiver refused block 1 10 times" << 0 << true;
        // A single CAN between other bytes must not count as a cancel, while the two in a row of
        // the next case do. Nothing here is a usable answer, so the ten tries run out after 120 s
        // in all.
        QTest::newRow("garbage") << afterPoll({'x', ModemBlock::kCan, 'y'}) << qsizetype(-1)
                                 << "No answer after 10 tries at block 1" << 120 << true;
        QTest::newRow("cancels") << afterPoll({ModemBlock::kCan, ModemBlock::kCan}) << qsizetype(-1)
                                 << "The receiver cancelled" << 0 << false;
        // Block 1 holds the first 1024 bytes and is acknowledged. The failure comes when the
        // sender reads on for block 2.
        QTest::newRow("unreadable file") << afterPoll({ModemBlock::kAck}) << qsizetype(1024)
                                         << "The file could not be read: Input/output error" << 0 << true;
    }
    void senderFailures()
    {
        QFETCH(ScriptedEnd::Script, receiver);
        QFETCH(qsizetype, readFailsAt);
        QFETCH(QString, why);
        QFETCH(int, seconds);
        QFETCH(bool, cancels);
        // A negative position means that no read fails, and is turned into one the 3000 bytes
        // never reach.
        MemorySource source(randomBytes(3000),
                            readFailsAt < 0 ? std::numeric_limits<qsizetype>::max() : readFailsAt);
        ModemSender sender(ModemProtocol::Xmodem1k, "f", 3000, source);
        ScriptedEnd far(receiver);
        const uint8_t poll = ModemBlock::kCrcRequest;
        // A scripted end speaks only when it hears something, and the sender waits for a poll.
        // This byte makes the script put out its C, without which both would stay silent. Only the
        // "silent" row goes without it, as its 60 s wait is the point.
        if (seconds == 0 || why.startsWith("No answer after"))
            far.receive(&poll, 1);
        const auto elapsed = run(sender, far);
        QCOMPARE(sender.state(), ModemEngine::State::Failed);
        QCOMPARE(QString::fromStdString(sender.failure()), why);
        QCOMPARE(elapsed.count() / 1000, seconds);
        // Takes at most the last three bytes, so the iterator stays inside the vector when fewer
        // were heard.
        const Bytes tail(far.heard.end() - std::min<std::ptrdiff_t>(3, std::ptrdiff_t(far.heard.size())),
                         far.heard.end());
        // A sender that gives up by itself ends with three CANs. One that was cancelled by the
        // receiver sends none back.
        QCOMPARE(tail == Bytes(3, ModemBlock::kCan), cancels);
    }

    void receiverFailures_data()
    {
        QTest::addColumn<ModemProtocol>("protocol");
        QTest::addColumn<ScriptedEnd::Script>("sender");
        QTest::addColumn<int>("sinkFailsAt");
        QTest::addColumn<QString>("why");
        QTest::addColumn<int>("seconds");
        const auto silent = ScriptedEnd::Script([](uint8_t) { return Bytes(); });
        QTest::newRow("silent") << ModemProtocol::Xmodem << silent << 0
                                << "Nothing usable came from the sender for 60 s" << 60;
        // Each poll brings two meaningless bytes. They must not restart the 60 s, or the receiver
        // would keep polling until the run limit.
        QTest::newRow("garbage") << ModemProtocol::Ymodem << ScriptedEnd::Script([](uint8_t) {
            return Bytes{'?', 'x'};
        }) << 0 << "Nothing usable came from the sender for 60 s"
                                 << 60;
        const Bytes block1 = frame(1, Bytes(128, 'a'));
        const Bytes block2 = frame(2, Bytes(128, 'b'));
        // Block 1 arrives whole and block 2 breaks off after 40 bytes. The script does not answer
        // the requests to repeat it, so the receiver gives up after 60 s.
        QTest::newRow("silent midway")
            << ModemProtocol::Xmodem
            << sendsOnPoll(cat({block1, Bytes(block2.begin(), block2.begin() + 40)})) << 0
            << "Nothing usable came from the sender for 60 s" << 60;
        QTest::newRow("cancels") << ModemProtocol::Xmodem
                                 << sendsOnPoll(cat({block1, Bytes(3, ModemBlock::kCan)})) << 0
                                 << "The sender cancelled" << 0;
        // Asking again would not bring back a skipped block, so the receiver fails at once instead
        // of using up its tries.
        QTest::newRow("out of order") << ModemProtocol::Xmodem << sendsOnPoll(cat({block1, frame(3, {})}))
                                      << 0 << "Block 2 was awaited, but block number 3 came" << 0;
        // Byte 60 lies within the data, so the CRC never matches. Each request gets the same
        // damaged block back immediately, and the ten tries pass without the clock moving.
        QTest::newRow("damaged") << ModemProtocol::Xmodem << ScriptedEnd::Script([block1](uint8_t byte) {
            Bytes damaged = block1;
            damaged[60] ^= 1;
            return byte == ModemBlock::kAck ? Bytes() : damaged;
        }) << 0 << "Block 1 did not come through after 10 tries"
                                 << 0;
        // The name fills all 128 bytes of block 0 and leaves no room for the zero byte that should
        // end it.
        QTest::newRow("unterminated name")
            << ModemProtocol::Ymodem << sendsOnPoll(frame(0, Bytes(128, 'a'))) << 0
            << "The file name sent is not usable: it does not end within its block" << 0;
        QTest::newRow("full disk") << ModemProtocol::Ymodem
                                   << sendsOnPoll(cat({frame(0, YmodemHeader{"f", 300}.encode()), block1}))
                                   << 2 << "No space left on device" << 0;
    }
    void receiverFailures()
    {
        QFETCH(ModemProtocol, protocol);
        QFETCH(ScriptedEnd::Script, sender);
        QFETCH(int, sinkFailsAt);
        QFETCH(QString, why);
        QFETCH(int, seconds);
        MemorySink sink(sinkFailsAt);
        ModemReceiver receiver(protocol, sink);
        ScriptedEnd far(sender);
        const auto elapsed = run(receiver, far);
        QCOMPARE(receiver.state(), ModemEngine::State::Failed);
        QCOMPARE(QString::fromStdString(receiver.failure()), why);
        QCOMPARE(elapsed.count() / 1000, seconds);
        // Narrows the check to the "silent" row: the garbage row runs YMODEM, and "silent midway"
        // has already stored a block, so its sink holds a file.
        if (why == "Nothing usable came from the sender for 60 s" && seconds == 60 &&
            protocol == ModemProtocol::Xmodem && sink.files.isEmpty()) {
            // Three times C, then NAK, 3 s apart; then the cancel.
            Bytes polls(20, ModemBlock::kNak);
            // Polls at 0, 3 and so on up to 57 s make twenty: three C and seventeen NAK. The three
            // CANs follow at 60 s.
            std::fill_n(polls.begin(), 3, ModemBlock::kCrcRequest);
            polls.insert(polls.end(), 3, ModemBlock::kCan);
            QCOMPARE(far.heard, polls);
        }
    }

    // A block cut short is asked for again 10 s after it began, and then comes whole.
    void blockCutShortIsAskedForAgain()
    {
        MemorySink sink;
        ModemReceiver receiver(ModemProtocol::Xmodem, sink);
        // The first poll is queued as soon as the receiver exists. Taking it here empties the
        // queue, so the later checks see only new bytes.
        QCOMPARE(receiver.takeOutgoing(), Bytes{ModemBlock::kCrcRequest});
        const Bytes block = frame(1, Bytes(128, 'a'));
        receiver.receive(block.data(), 40);
        // The two ticks add up to exactly 10 s. Nothing may be sent at 9.9 s, and the request must
        // come when the deadline is reached, not after it.
        receiver.tick(9900ms);
        QCOMPARE(receiver.takeOutgoing(), Bytes());
        receiver.tick(100ms);
        QCOMPARE(receiver.takeOutgoing(), Bytes{ModemBlock::kNak});
        // The 40 bytes received earlier must have been dropped by now. Otherwise the start of this
        // block would be read as the rest of the old one.
        receiver.receive(block.data(), block.size());
        QCOMPARE(receiver.takeOutgoing(), Bytes{ModemBlock::kAck});
        QCOMPARE(receiver.retries(), 1u);
        QCOMPARE(sink.files[0].data, QByteArray(128, 'a'));
    }

    // Whichever side the user stops, the other learns it from the CANs.
    void stopTellsTheFarEnd_data()
    {
        QTest::addColumn<bool>("stopSender");
        QTest::newRow("sender stopped") << true;
        QTest::newRow("receiver stopped") << false;
    }
    void stopTellsTheFarEnd()
    {
        QFETCH(bool, stopSender);
        MemorySource source(randomBytes(100000));
        MemorySink sink;
        ModemSender sender(ModemProtocol::Ymodem, "f", 100000, source);
        ModemReceiver receiver(ModemProtocol::Ymodem, sink);
        // The sender and the receiver share only their base class, so one operand is cast to it to
        // give the conditional a common type.
        ModemEngine& stopped = stopSender ? static_cast<ModemEngine&>(sender) : receiver;
        // Stops in the middle of the transfer, while a long block is on the wire and more than
        // 10000 of the 100000 bytes are counted as sent. That block still reaches the receiver,
        // and the CANs follow through the normal rounds.
        run(sender, receiver, [&](Bytes& bytes) {
            if (bytes.size() > 1000 && sender.bytes() > 10000)
                stopped.stop();
        });
        ModemEngine& other = stopSender ? static_cast<ModemEngine&>(receiver) : sender;
        QCOMPARE(stopped.state(), ModemEngine::State::Stopped);
        QCOMPARE(other.state(), ModemEngine::State::Failed);
        QCOMPARE(QString::fromStdString(other.failure()),
                 stopSender ? QString("The sender cancelled") : QString("The receiver cancelled"));
        // What arrived before the stop stays in the sink.
        QVERIFY(sink.files[0].data.size() > 10000);
    }

    // Every file of a batch, each cut to its size where block 0 gives one.
    void ymodemReceiverTakesEveryFileOfABatch()
    {
        const Bytes eot{ModemBlock::kEot};
        Bytes first(300, 'a');
        Bytes second(200, 'b');
        // The whole batch arrives in one delivery, and the receiver's answers to it change
        // nothing. The first file mixes block sizes: 128 bytes, then 172 in a block of 1024. Each
        // file ends with two end-of-file bytes, as YMODEM receivers commonly refuse the first to
        // guard against a stray one. The empty block 0 ends the batch.
        const Bytes stream =
            cat({frame(0, YmodemHeader{"one.bin", 300}.encode()),
                 frame(1, Bytes(first.begin(), first.begin() + 128), 128, ModemBlock::kPadding),
                 frame(2, Bytes(first.begin() + 128, first.end()), 1024, ModemBlock::kPadding), eot, eot,
                 frame(0, YmodemHeader{"two.bin", std::nullopt}.encode()),
                 frame(1, second, 1024, ModemBlock::kPadding), eot, eot, frame(0, {})});
        MemorySink sink;
        ModemReceiver receiver(ModemProtocol::Ymodem, sink);
        ScriptedEnd far(sendsOnPoll(stream));
        run(receiver, far);
        QCOMPARE(receiver.state(), ModemEngine::State::Finished);
        QCOMPARE(sink.files.size(), 2);
        QCOMPARE(sink.files[0].name, QByteArray("one.bin"));
        // The blocks carried 128 + 1024 = 1152 bytes, cut to the 300 that block 0 announced.
        QCOMPARE(sink.files[0].data, QByteArray(300, 'a'));
        QCOMPARE(sink.files[1].name, QByteArray("two.bin"));
        QCOMPARE(sink.files[1].size, std::nullopt);
        // Without a size there is nothing to cut to, so the 200 bytes keep the 824 bytes of
        // padding that fill their block.
        QCOMPARE(sink.files[1].data, QByteArray(200, 'b') + QByteArray(824, char(ModemBlock::kPadding)));
        QVERIFY(sink.files[0].closed && sink.files[1].closed);
    }

    void safeFileNames_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArrayList>("taken");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("problem");
        const QByteArray longName(300, 'a');
        // 300 characters of two bytes each, 600 bytes in all. The limit of 255 falls inside a
        // character, so the cut goes back to 254 bytes, or 127 whole characters.
        const QByteArray wide = QString(300, QChar(0xe9)).toUtf8();
        QTest::newRow("plain") << QByteArray("firmware.bin") << QByteArrayList()
                               << QByteArray("firmware.bin") << "";
        // Each byte of a ".." and each slash becomes one underscore, so the six bytes before the x
        // give six. A single dot inside a name is kept, as the "dots" row shows.
        QTest::newRow("up and out") << QByteArray("../../x") << QByteArrayList() << QByteArray("______x")
                                    << "";
        QTest::newRow("absolute") << QByteArray("/etc/passwd") << QByteArrayList()
                                  << QByteArray("_etc_passwd") << "";
        QTest::newRow("backslashes") << QByteArray("..\\boot.ini") << QByteArrayList()
                                     << QByteArray("___boot.ini") << "";
        QTest::newRow("hidden") << QByteArray(".hidden") << QByteArrayList() << QByteArray("_hidden") << "";
        QTest::newRow("dots") << QByteArray("a..b.c") << QByteArrayList() << QByteArray("a__b.c") << "";
        // The literal is split because a hex escape takes in every hex digit after it, and the b
        // would become part of the first one.
        QTest::newRow("control bytes") << QByteArray("a\x01"
                                                     "b\tc\x7f\x1b[2J")
                                       << QByteArrayList() << QByteArray("a_b_c__[2J") << "";
        // Each byte of a broken sequence is replaced on its own. The C1 control character is valid
        // UTF-8 but unwanted, and its two bytes give two underscores as well.
        QTest::newRow("broken UTF-8 and C1") << QByteArray("\xc0\xaf"
                                                           "etc\xc2\x85x\xff")
                                             << QByteArrayList() << QByteArray("__etc__x_") << "";
        QTest::newRow("UTF-8 kept") << QByteArray("r\xc3\xa9sum\xc3\xa9.pdf") << QByteArrayList()
                                    << QByteArray("r\xc3\xa9sum\xc3\xa9.pdf") << "";
        // Copies are numbered from 2, and the number goes before the extension. Here 2 is taken as
        // well, so 3 is used.
        QTest::newRow("existing") << QByteArray("firmware.bin")
                                  << QByteArrayList{"firmware.bin", "firmware (2).bin"}
                                  << QByteArray("firmware (3).bin") << "";
        QTest::newRow("existing, no extension")
            << QByteArray("README") << QByteArrayList{"README"} << QByteArray("README (2)") << "";
        QTest::newRow("too long") << longName << QByteArrayList() << QByteArray(255, 'a') << "";
        QTest::newRow("too long, whole characters") << wide << QByteArrayList() << wide.left(254) << "";
        // The extension survives the cut: 251 letters and ".bin" make 255 bytes. As that name is
        // taken, four more letters give way to " (2)", and 247 + 4 + 4 is 255 again.
        QTest::newRow("too long and existing")
            << longName + ".bin" << QByteArrayList{QByteArray(251, 'a') + ".bin"}
            << QByteArray(247, 'a') + " (2).bin"
            << "";
        QTest::newRow("empty") << QByteArray() << QByteArrayList() << QByteArray() << "it is empty";
    }
    void safeFileNames()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArrayList, taken);
        QFETCH(QByteArray, name);
        QFETCH(QString, problem);
        std::string why;
        const std::string made = SafeFileName::make(
            sent.toStdString(),
            [&](const std::string& n) { return taken.contains(QByteArray::fromStdString(n)); }, why);
        QCOMPARE(QByteArray::fromStdString(made), name);
        QCOMPARE(QString::fromStdString(why), problem);
    }

    // With each candidate reported as taken, the search must end by itself. It stops after number
    // 999 and returns an empty name together with the reason.
    void safeFileNameGivesUpWhenEveryCopyIsTaken()
    {
        std::string why;
        QVERIFY(SafeFileName::make(
                    "f.bin", [](const std::string&) { return true; }, why)
                    .empty());
        QCOMPARE(why, std::string("\"f.bin\" and its numbered copies up to \"f (999).bin\" are all taken"));
    }
};

QTEST_GUILESS_MAIN(tst_modem_engines)
#include "tst_modem_engines.moc"
