// SPDX-License-Identifier: MIT
#include "MacroPlayer.h"
#include "RecordingOutlet.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Checks when a macro player hands bytes to its outlet: once per press for a macro without a
// period, turn after turn for one with a period. The recording outlet stands for the connection
// and keeps the bytes waiting until readAll(), so a test decides when a repeat may go on. The
// second macro repeats every 10 ms, which keeps the waits short.
const QList<Macro> kMacros{
    {QStringLiteral("Once"), QStringLiteral("a\\r"), false, 0ms},
    {QStringLiteral("Poll"), QStringLiteral("55 01"), true, 10ms},
};

// A player of kMacros into an outlet whose far end reads only when told.
struct Playing {
    // Declared before the player, which holds a pointer to it, so that it is destroyed after the
    // player.
    RecordingOutlet outlet;
    MacroPlayer player;
    // Connects before the constructor body runs, so a signal sent during the set-up would be
    // counted too.
    QSignalSpy repeating{&player, &MacroPlayer::repeatingChanged};
    Playing()
    {
        player.setMacros(kMacros);
        player.setOutlet(&outlet);
    }
};

} // namespace

class TestMacroPlayer : public QObject {
    Q_OBJECT
private slots:
    void onceSendsAtEachPress();
    void repeatSkipsWhileItsBytesWait();
    void repeatStops();
    void newMacrosOrNoOutletStopRepeats();
};

void TestMacroPlayer::onceSendsAtEachPress()
{
    RecordingOutlet outlet;
    MacroPlayer player;
    player.setMacros(kMacros);
    player.press(0);
    player.press(0);
    // With two macros, 2 is one past the last index and -1 is before the first.
    player.press(2);
    player.press(-1);
    QCOMPARE(outlet.offers, QList<QByteArray>());
    player.setOutlet(&outlet);
    player.press(0);
    // Two offers in total: the presses made without an outlet were dropped, not saved up for
    // later.
    player.press(0);
    // A press is the user's own: it goes even behind bytes that still wait.
    QCOMPARE(outlet.offers, QList<QByteArray>({"a\r", "a\r"}));
    QVERIFY(!player.isRepeating(0));
}

void TestMacroPlayer::repeatSkipsWhileItsBytesWait()
{
    Playing playing;
    RecordingOutlet& outlet = playing.outlet;
    MacroPlayer& player = playing.player;
    const QSignalSpy& repeating = playing.repeating;
    player.press(1);
    QVERIFY(player.isRepeating(1));
    QCOMPARE(repeating.size(), 1);
    QCOMPARE(repeating.first(), QVariantList({1, true}));
    QCOMPARE(outlet.offers.size(), 1);

    // The far end reads nothing: turn after turn finds the bytes still queued.
    QTRY_VERIFY(outlet.asked >= 10);
    QCOMPARE(outlet.offers.size(), 1);
    QCOMPARE(outlet.queued, QByteArray("\x55\x01"));

    outlet.readAll();
    QTRY_COMPARE(outlet.offers.size(), 2);
    // readAll() emptied the queue, so one pair of bytes here means exactly one new offer.
    QCOMPARE(outlet.queued, QByteArray("\x55\x01"));
}

void TestMacroPlayer::repeatStops()
{
    Playing playing;
    RecordingOutlet& outlet = playing.outlet;
    MacroPlayer& player = playing.player;
    const QSignalSpy& repeating = playing.repeating;
    player.press(1);
    outlet.readAll();
    QTRY_VERIFY(outlet.offers.size() >= 2);
    // A second press of a running repeat switches it off and sends nothing more of its own.
    player.press(1);
    QVERIFY(!player.isRepeating(1));
    QCOMPARE(repeating.size(), 2);
    QCOMPARE(repeating.last(), QVariantList({1, false}));

    // Were it still running, the read queue would let the next turns through.
    outlet.readAll();
    const qsizetype offers = outlet.offers.size();
    // Five periods of 10 ms, enough for a repeat that still runs to show itself.
    QTest::qWait(50);
    QCOMPARE(outlet.offers.size(), offers);
}

void TestMacroPlayer::newMacrosOrNoOutletStopRepeats()
{
    Playing playing;
    RecordingOutlet& outlet = playing.outlet;
    MacroPlayer& player = playing.player;
    const QSignalSpy& repeating = playing.repeating;
    player.press(1);
    player.setOutlet(nullptr);
    QVERIFY(!player.isRepeating(1));
    player.setOutlet(&outlet);
    player.press(1);
    // Even the same list stops the repeat: what counts is the call, not whether the macros differ.
    player.setMacros(kMacros);
    QVERIFY(!player.isRepeating(1));
    // On and off for the lost outlet, then on and off for the new macros.
    QCOMPARE(repeating.size(), 4);
    QCOMPARE(repeating.last(), QVariantList({1, false}));
}

QTEST_GUILESS_MAIN(TestMacroPlayer)
#include "tst_macroplayer.moc"
