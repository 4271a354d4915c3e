// SPDX-License-Identifier: MIT
// The telnet side of a network port without a socket: data both ways with IAC doubling, sequences
// cut anywhere, hostile streams, the negotiation, and the COM-PORT-OPTION answers.
#include "TelnetSession.h"

#include <QtTest>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace Telnet;

constexpr uint8_t kBinary = 0;
constexpr uint8_t kEcho = 1;
constexpr uint8_t kSuppressGoAhead = 3;
constexpr uint8_t kComPort = TelnetSession::kComPortOption;

Bytes allByteValues()
{
    Bytes bytes;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int value = 0; value < 256; ++value)
        bytes.push_back(uint8_t(value));
    return bytes;
}

// Feeds the stream in pieces of the given size; returns the data bytes.
Bytes feed(TelnetSession& session, const Bytes& stream, std::size_t piece)
{
    Bytes data;
    // The last piece is cut to what is left, and piece must not be 0 or the loop would not
    // advance. The same data vector goes into each receive call, so it gathers the output of the
    // whole stream in order.
    for (std::size_t at = 0; at < stream.size(); at += piece)
        session.receive(stream.data() + at, std::min(piece, stream.size() - at), data);
    return data;
}

// Frames one COM-PORT-OPTION message as it stands on the wire. The value alone is escaped, after
// the header is in place, so the framing IACs stay single: code 101 with 00 01 FF 00 carries 00 01
// FF FF 00 between header and IAC SE.
Bytes subnegotiation(uint8_t code, const Bytes& value)
{
    Bytes bytes{kIac, kSb, kComPort, code};
    TelnetSession::escape(value.data(), value.size(), bytes);
    bytes.insert(bytes.end(), {kIac, kSe});
    return bytes;
}

// Swapping with an empty vector drains the session's own queue, so the next look at it shows just
// what was queued since. Tests call it first to get the opening negotiation out of the way.
Bytes takeOutbound(TelnetSession& session)
{
    Bytes out;
    out.swap(session.outbound());
    return out;
}

} // namespace

class TelnetSessionTest : public QObject {
    Q_OBJECT

private slots:
    void everyByteValuePassesBothWays_data()
    {
        QTest::addColumn<int>("piece");
        QTest::newRow("whole") << 4096;
        QTest::newRow("byte by byte") << 1;
        QTest::newRow("pieces of three") << 3;
    }

    void everyByteValuePassesBothWays()
    {
        QFETCH(int, piece);
        Bytes sent = allByteValues();
        // Together with the 255 that ends the table this makes four IACs in a row, a zero and a
        // last IAC: 261 bytes with five IACs, 266 on the wire. In pieces of three, the run of
        // eight on the wire begins at offset 255, so its second pair is split between two pieces.
        sent.insert(sent.end(), {kIac, kIac, kIac, 0, kIac});
        Bytes wire;
        TelnetSession::escape(sent.data(), sent.size(), wire);
        QCOMPARE(wire.size(), sent.size() + 5); // each IAC doubled
        TelnetSession session;
        QCOMPARE(feed(session, wire, std::size_t(piece)), sent);
    }

    void openingAsksForBinarySuppressGoAheadAndTheComPortOption()
    {
        TelnetSession session;
        // The constructor alone queues this, before anything is received. The timing mark comes
        // last: a server works through the stream in order, so its answer to the mark shows that
        // the requests ahead of it were read.
        const Bytes expected{kIac, kWill, kBinary,          kIac, kDo, kBinary,
                             kIac, kWill, kSuppressGoAhead, kIac, kDo, kSuppressGoAhead,
                             kIac, kWill, kComPort,         kIac, kDo, TelnetSession::kTimingMark};
        QCOMPARE(session.outbound(), expected);
        QVERIFY(session.comPort() == TelnetSession::ComPort::Asked);
        QVERIFY(!session.openingRead());
    }

    void negotiationAnswers_data()
    {
        QTest::addColumn<Bytes>("fromServer");
        QTest::addColumn<Bytes>("reply");
        QTest::addColumn<int>("comPort");
        // The state travels through the data table as an int, a type QtTest can already store and
        // print.
        const int asked = int(TelnetSession::ComPort::Asked);
        const int accepted = int(TelnetSession::ComPort::Accepted);
        const int refused = int(TelnetSession::ComPort::Refused);
        // What ser2net sends on connecting: only its echo offer needs a word back.
        QTest::newRow("ser2net's greeting") << Bytes{kIac, kWill, kSuppressGoAhead,
                                                     kIac, kDo,   kSuppressGoAhead,
                                                     kIac, kWill, kEcho,
                                                     kIac, kDont, kEcho,
                                                     kIac, kDo,   kBinary,
                                                     kIac, kWill, kBinary,
                                                     kIac, kDo,   kComPort}
                                            << Bytes{kIac, kDont, kEcho} << accepted;
        // A refusal of something merely offered changes no agreed state, so it needs no answer.
        QTest::newRow("option refused") << Bytes{kIac, kDont, kComPort} << Bytes{} << refused;
        // Here the option was already in force, so the DONT is a change and must be acknowledged
        // with WONT.
        QTest::newRow("accepted, then withdrawn")
            << Bytes{kIac, kDo, kComPort, kIac, kDont, kComPort} << Bytes{kIac, kWont, kComPort} << refused;
        QTest::newRow("unknown options declined")
            << Bytes{kIac, kDo, 24, kIac, kWill, 31} << Bytes{kIac, kWont, 24, kIac, kDont, 31} << asked;
        // The opening already asked for binary both ways, so these are answers to it. Replying to
        // an answer could set both ends replying to each other without end.
        QTest::newRow("agreement repeated, nothing said")
            << Bytes{kIac, kDo, kBinary, kIac, kDo, kBinary, kIac, kWill, kBinary} << Bytes{} << asked;
        QTest::newRow("binary withdrawn, acknowledged")
            << Bytes{kIac, kWill, kBinary, kIac, kWont, kBinary} << Bytes{kIac, kDont, kBinary} << asked;
        // These commands have no option byte after them. A parser that waited for a third byte
        // would swallow the next IAC and lose its place.
        QTest::newRow("other commands ignored")
            << Bytes{kIac, 241, kIac, 249, kIac, kSe, kIac, 243} << Bytes{} << asked;
    }

    void negotiationAnswers()
    {
        QFETCH(Bytes, fromServer);
        QFETCH(Bytes, reply);
        QFETCH(int, comPort);
        TelnetSession session;
        takeOutbound(session);
        // One byte at a time, so each command has to survive being split, and none of its bytes
        // may come out as data.
        QVERIFY(feed(session, fromServer, 1).empty());
        QCOMPARE(takeOutbound(session), reply);
        QCOMPARE(int(session.comPort()), comPort);
    }

    void commandsAndTheirAnswers()
    {
        TelnetSession session;
        takeOutbound(session);
        // A baud rate whose bytes hold an IAC goes out doubled.
        QVERIFY(session.request(TelnetSession::kSetBaudRate, {0x00, 0x01, 0xFF, 0x00}));
        QCOMPARE(takeOutbound(session),
                 (Bytes{kIac, kSb, kComPort, 1, 0x00, 0x01, kIac, kIac, 0x00, kIac, kSe}));
        QVERIFY(!session.reply());

        // An answer's code is the request's code plus 100, so 101 answers the baud rate request,
        // code 1.
        Bytes stream = subnegotiation(101, {0x00, 0x01, 0xFF, 0x00});
        // The timing mark is refused here, and that counts as well as an acceptance: either one
        // shows the opening was read.
        stream.insert(stream.end(), {'a', kIac, kWont, TelnetSession::kTimingMark, 'b'});
        const Bytes more = subnegotiation(107, {0xB0});
        stream.insert(stream.end(), more.begin(), more.end());
        QCOMPARE(feed(session, stream, 1), (Bytes{'a', 'b'}));
        // The doubled FF is single again, and the 107 message that followed went to the modem
        // state without disturbing this reply.
        QCOMPARE(session.reply().value_or(Bytes{}), (Bytes{0x00, 0x01, 0xFF, 0x00}));
        QVERIFY(session.openingRead());
        QCOMPARE(session.modemState().value_or(0), uint8_t(0xB0));
        QVERIFY(takeOutbound(session).empty()); // a timing mark's answer is not answered
    }

    // Each row: requests in order, each given up on (no reply) or not, the server's answers after
    // the last request went out, and what the last one's reply is.
    void answersMatchedByValue_data()
    {
        QTest::addColumn<std::vector<std::pair<uint8_t, Bytes>>>("requests");
        QTest::addColumn<std::vector<std::pair<uint8_t, Bytes>>>("answers");
        QTest::addColumn<Bytes>("reply");
        QTest::addColumn<bool>("granted");
        using List = std::vector<std::pair<uint8_t, Bytes>>;
        const uint8_t baud = TelnetSession::kSetBaudRate;
        const uint8_t control = TelnetSession::kSetControl;
        // Rates are four bytes, high byte first: 0x25 * 256 + 0x80 = 9600.
        const Bytes b9600{0, 0, 0x25, 0x80};
        const Bytes b115200{0, 1, 0xC2, 0};
        // 65536 + 0xC1 * 256 + 0xA3 = 115107, less than 0.1 % below the rate asked for, so it
        // still counts as granted.
        const Bytes b115107{0, 1, 0xC1, 0xA3}; // 115200 as a server's clock rounds it
        QTest::newRow("rate rounded by the server")
            << List{{baud, b115200}} << List{{baud, b115107}} << b115107 << true;
        // The 9600 matches the request that was given up, so it is taken as that one's late answer
        // and not as a refusal of 115200.
        QTest::newRow("a late rate dropped, the right one taken")
            << List{{baud, b9600}, {baud, b115200}} << List{{baud, b9600}, {baud, b115107}} << b115107
            << true;
        // The same 9600 with no earlier request to belong to is the server's real answer: a reply,
        // but not a grant.
        QTest::newRow("a rate refused") << List{{baud, b115200}} << List{{baud, b9600}} << b9600 << false;
        QTest::newRow("late RTS is not the DTR's answer")
            << List{{control, {11}}, {control, {8}}} << List{{control, {11}}, {control, {8}}} << Bytes{8}
            << true;
        // Control values fall into groups that share one command code. Neither 11 nor 1 is in the
        // group of 8, so the request stays unanswered.
        QTest::newRow("DTR answer of another group waits")
            << List{{control, {8}}} << List{{control, {11}}, {control, {1}}} << Bytes{} << false;
        // Two equal answers, told apart by order: the first settles the abandoned request for 3,
        // the second says that flow is still 3 although 19 was asked for.
        QTest::newRow("a late flow dropped, the refusal of the next kept")
            << List{{control, {3}}, {control, {19}}} << List{{control, {3}}, {control, {3}}} << Bytes{3}
            << false;
        QTest::newRow("flow refused with an inbound flow value")
            << List{{control, {19}}} << List{{control, {14}}} << Bytes{14} << false;
        QTest::newRow("break off answered as on")
            << List{{control, {6}}} << List{{control, {5}}} << Bytes{5} << true;
        // The value is the same in both, so just the command code can tell them apart.
        QTest::newRow("another command's answer is not this one's")
            << List{{TelnetSession::kSetParity, {1}}} << List{{TelnetSession::kSetDataSize, {1}}} << Bytes{}
            << false;
    }

    void answersMatchedByValue()
    {
        using List = std::vector<std::pair<uint8_t, Bytes>>;
        QFETCH(List, requests);
        QFETCH(List, answers);
        QFETCH(Bytes, reply);
        QFETCH(bool, granted);
        TelnetSession session;
        for (const auto& [command, value] : requests)
            QVERIFY(session.request(TelnetSession::Command(command), value)); // the one before is given up
        Bytes stream;
        for (const auto& [command, value] : answers) {
            const Bytes answer = subnegotiation(uint8_t(command + 100), value);
            stream.insert(stream.end(), answer.begin(), answer.end());
        }
        feed(session, stream, 5);
        QCOMPARE(session.reply().value_or(Bytes{}), reply);
        const auto& [command, value] = requests.back();
        // With no reply there is nothing to judge, so the empty case is settled before grants is
        // asked.
        QCOMPARE(!reply.empty() && TelnetSession::grants(TelnetSession::Command(command), value, reply),
                 granted);
        // Settled, the request takes no more answers.
        session.settle();
        // The very stream that may have given a reply before is fed again, so a reply now could
        // come only from a request still open.
        feed(session, stream, 5);
        QVERIFY(!session.reply());
    }

    void unknownAndOtherOptionsSubnegotiationsAreIgnored()
    {
        TelnetSession session;
        // The pending request has the value 1, the same as the messages below, so a match on value
        // alone would wrongly give a reply.
        QVERIFY(session.request(TelnetSession::kPurgeData, {1}));
        Bytes stream = subnegotiation(99, {1});   // below the answers
        Bytes other{kIac, kSb, 24, 1, kIac, kSe}; // another option
        stream.insert(stream.end(), other.begin(), other.end());
        const Bytes beyond = subnegotiation(113, {1});
        stream.insert(stream.end(), beyond.begin(), beyond.end());
        // This one ends before any command code, so there is no code byte to look at; the x after
        // it shows that the parser is back in data.
        stream.insert(stream.end(), {kIac, kSb, kComPort, kIac, kSe, 'x'}); // empty
        QCOMPARE(feed(session, stream, 2), Bytes{'x'});
        QVERIFY(!session.reply());
        QVERIFY(!session.modemState());
    }

    void truncatedSequencesResumeInTheNextPiece()
    {
        // Every sequence cut at every point: the state carries over.
        const Bytes stream = [] {
            Bytes s{'1', kIac, kIac, '2', kIac, kDo, kBinary, '3'};
            const Bytes answer = subnegotiation(102, {7});
            s.insert(s.end(), answer.begin(), answer.end());
            s.push_back('4');
            return s;
        }();
        // Both parts are never empty, and each cut gets a new session so that no state is left
        // from the one before.
        for (std::size_t cut = 1; cut < stream.size(); ++cut) {
            TelnetSession session;
            QVERIFY(session.request(TelnetSession::kSetDataSize, {7}));
            Bytes data;
            session.receive(stream.data(), cut, data);
            session.receive(stream.data() + cut, stream.size() - cut, data);
            QCOMPARE(data, (Bytes{'1', kIac, '2', '3', '4'}));
            QCOMPARE(session.reply().value_or(Bytes{}), Bytes{7});
        }
        // A stream that ends inside a sequence gives nothing of it.
        TelnetSession session;
        QVERIFY(session.request(TelnetSession::kSetBaudRate, {0, 0, 0, 0}));
        // The header and two of the four value bytes arrive, with the request open, yet an
        // unfinished value must not be shown as a reply.
        QVERIFY(feed(session, Bytes{kIac, kSb, kComPort, 101, 0, 0}, 1).empty());
        QVERIFY(!session.reply());
    }

    void subnegotiationWithoutAnEndStaysBounded()
    {
        TelnetSession session;
        QVERIFY(session.request(TelnetSession::kSetBaudRate, {0, 0, 0x25, 0x80}));
        takeOutbound(session);
        Bytes stream{kIac, kSb, kComPort, 101};
        stream.resize(stream.size() + (1 << 20), 'z');
        QVERIFY(feed(session, stream, 65536).empty()); // all of it is the sub-negotiation's
        // Its end comes at last: too long to be an answer, it is dropped, and data flows again.
        QCOMPARE(feed(session, Bytes{kIac, kSe, 'o', 'k'}, 1), (Bytes{'o', 'k'}));
        QVERIFY(!session.reply());
        // Cut short by another command, it is dropped and the command counts.
        QVERIFY(feed(session, Bytes{kIac, kSb, kComPort, 107, 0x10, kIac, kDo, 24}, 1).empty());
        QVERIFY(!session.modemState());
        QCOMPARE(takeOutbound(session), (Bytes{kIac, kWont, 24}));
    }

    void aMebibyteOfIacBytes()
    {
        TelnetSession session;
        // Parentheses matter: this is a count and a fill value, where braces would mean a list of
        // two elements.
        const Bytes stream(1 << 20, kIac);
        const Bytes data = feed(session, stream, 4096);
        // Each pair gives one byte, 524288 in all. The count is even, so no half pair is left over
        // to join the IAC fed next.
        QCOMPARE(data.size(), std::size_t(1 << 19));
        QVERIFY(std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == kIac; }));
        // One more lone IAC then data: it starts a command, not a data byte.
        QCOMPARE(feed(session, Bytes{kIac, 241, 'a'}, 1), Bytes{'a'});
    }

    void repliesToAServerThatNeverReadsStopAtTheBound()
    {
        TelnetSession session;
        Bytes stream;
        for (int i = 0; i < 100000; ++i)
            stream.insert(stream.end(), {kIac, kDo, 24});
        feed(session, stream, 65536);
        QVERIFY(session.outbound().size() <= TelnetSession::kMaxOutbound);
        // Each refusal takes three bytes and nothing drains the queue, so it stops with fewer than
        // three free: replies go in whole or not at all.
        QVERIFY(session.outbound().size() > TelnetSession::kMaxOutbound - 3);
        // A command that no longer fits is refused whole.
        const Bytes before = session.outbound();
        // Framing and value need seven bytes, more than is left. A part of a command in the queue
        // would garble whatever followed it.
        QVERIFY(!session.request(TelnetSession::kSetControl, {8}));
        QCOMPARE(session.outbound(), before);
    }
};

// The session works on plain byte vectors, so no application object or event loop is needed.
QTEST_APPLESS_MAIN(TelnetSessionTest)
#include "tst_telnetsession.moc"
