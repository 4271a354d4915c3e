// SPDX-License-Identifier: MIT
#include "SendHistory.h"

#include <QtTest>

// Exercises the history of sent lines by walking it in both directions and checking every answer.
// The first older() takes the unsent text along with it, and newer() hands that text back after
// the newest line. std::nullopt means there is no step left that way. Each test makes its own
// history, so no walk carries over.
class TestSendHistory : public QObject {
    Q_OBJECT
private slots:
    void walksBackAndForthToTheDraft();
    void keepsRepeatsAndEmptyLinesOut();
    void keepsTheNewestHundred();
    void sendingEndsTheWalk();
};

void TestSendHistory::walksBackAndForthToTheDraft()
{
    SendHistory history;
    QCOMPARE(history.older(QStringLiteral("draft")), std::nullopt);
    QCOMPARE(history.newer(), std::nullopt);
    history.add(QStringLiteral("one"));
    history.add(QStringLiteral("two"));
    QCOMPARE(history.older(QStringLiteral("draft")), QStringLiteral("two"));
    QCOMPARE(history.older(QStringLiteral("two")), QStringLiteral("one"));
    QCOMPARE(history.older(QStringLiteral("one")), std::nullopt);
    QCOMPARE(history.newer(), QStringLiteral("two"));
    QCOMPARE(history.newer(), QStringLiteral("draft"));
    QCOMPARE(history.newer(), std::nullopt);
}

void TestSendHistory::keepsRepeatsAndEmptyLinesOut()
{
    SendHistory history;
    for (const char* line : {"a", "a", "", "b", "a", "a"})
        history.add(QString::fromLatin1(line));
    // The second "a" repeats its neighbour and goes, but the "a" after "b" stays: only adjacent
    // repeats are dropped, and the empty line leaves no gap.
    QCOMPARE(history.lines(), QStringList({"a", "b", "a"}));
}

void TestSendHistory::keepsTheNewestHundred()
{
    SendHistory history;
    for (int i = 0; i < SendHistory::kMaxLines + 5; ++i)
        history.add(QString::number(i));
    QCOMPARE(history.lines().size(), SendHistory::kMaxLines);
    // Counting starts at 0 and runs five past the limit, so 0 to 4 fall off the old end.
    QCOMPARE(history.lines().first(), QStringLiteral("5"));
    QCOMPARE(history.lines().last(), QString::number(SendHistory::kMaxLines + 4));
    int steps = 0;
    while (history.older(QString()))
        ++steps;
    QCOMPARE(steps, SendHistory::kMaxLines);
}

void TestSendHistory::sendingEndsTheWalk()
{
    SendHistory history;
    history.add(QStringLiteral("one"));
    history.add(QStringLiteral("two"));
    QCOMPARE(history.older(QStringLiteral("draft")), QStringLiteral("two"));
    QCOMPARE(history.older(QStringLiteral("two")), QStringLiteral("one"));
    history.add(QStringLiteral("one"));
    // The walk stood at the oldest line, yet add() leaves nothing newer and no draft to return to.
    QCOMPARE(history.newer(), std::nullopt);
    QCOMPARE(history.older(QString()), QStringLiteral("one"));
    QCOMPARE(history.older(QString()), QStringLiteral("two"));
}

QTEST_GUILESS_MAIN(TestSendHistory)
#include "tst_sendhistory.moc"
