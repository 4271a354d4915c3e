// SPDX-License-Identifier: MIT
#include "UnixSignalNotifier.h"

#include <QSignalSpy>
#include <QtTest>
#include <csignal>

namespace {

void (*handlerOf(int signalNumber))(int)
{
    struct sigaction now {};
    ::sigaction(signalNumber, nullptr, &now);
    return now.sa_handler;
}

QList<int> numbers(const QSignalSpy& spy)
{
    QList<int> raised;
    for (const QList<QVariant>& emitted : spy)
        raised.append(emitted.at(0).toInt());
    return raised;
}

} // namespace

class TestUnixSignalNotifier : public QObject {
    Q_OBJECT
private slots:
    void reportsEachSignalInOrder();
    void oneNotifierPerSignal();
};

void TestUnixSignalNotifier::reportsEachSignalInOrder()
{
    // Ignored before, so a signal that got past the notifier could not end the test program.
    std::signal(SIGUSR1, SIG_IGN);
    std::signal(SIGUSR2, SIG_IGN);
    {
        UnixSignalNotifier notifier({SIGUSR1, SIGUSR2});
        QVERIFY(notifier.isWatching());
        QSignalSpy spy(&notifier, &UnixSignalNotifier::raised);
        std::raise(SIGUSR1);
        std::raise(SIGUSR2);
        std::raise(SIGUSR1);
        // Nothing is reported from inside the handler: only the event loop tells.
        QVERIFY(spy.isEmpty());
        QTRY_COMPARE(numbers(spy), (QList<int>{SIGUSR1, SIGUSR2, SIGUSR1}));
        // A burst while the loop is busy arrives whole.
        for (int i = 0; i < 100; ++i)
            std::raise(i % 2 ? SIGUSR2 : SIGUSR1);
        QTRY_COMPARE(spy.size(), 103);
        QCOMPARE(numbers(spy).count(SIGUSR2), 51);
    }
    QVERIFY(handlerOf(SIGUSR1) == SIG_IGN);
    QVERIFY(handlerOf(SIGUSR2) == SIG_IGN);
}

void TestUnixSignalNotifier::oneNotifierPerSignal()
{
    std::signal(SIGUSR1, SIG_IGN);
    std::signal(SIGUSR2, SIG_IGN);
    {
        UnixSignalNotifier first({SIGUSR1});
        // One of its signals taken, it takes none.
        const UnixSignalNotifier second({SIGUSR2, SIGUSR1});
        QVERIFY(first.isWatching());
        QVERIFY(!second.isWatching());
        QVERIFY(handlerOf(SIGUSR2) == SIG_IGN);
        UnixSignalNotifier other({SIGUSR2});
        QVERIFY(other.isWatching());
        QSignalSpy spy(&first, &UnixSignalNotifier::raised);
        QSignalSpy otherSpy(&other, &UnixSignalNotifier::raised);
        std::raise(SIGUSR1);
        std::raise(SIGUSR2);
        QTRY_COMPARE(numbers(spy), QList<int>{SIGUSR1});
        QTRY_COMPARE(numbers(otherSpy), QList<int>{SIGUSR2});
    }
    // The first one gone, a new one watches.
    const UnixSignalNotifier next({SIGUSR1});
    QVERIFY(next.isWatching());
}

QTEST_GUILESS_MAIN(TestUnixSignalNotifier)
#include "tst_unixsignalnotifier.moc"
