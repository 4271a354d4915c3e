// SPDX-License-Identifier: MIT
#include "LineStamp.h"

#include <QDateTime>
#include <QtTest>

namespace {

// Takes the time as local, in whatever zone the test runs, so the expected texts hold on any
// machine.
std::chrono::system_clock::time_point localTime(int hour, int minute, int second, int millisecond)
{
    const QDateTime at(QDate(2026, 12, 16), QTime(hour, minute, second, millisecond));
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(at.toMSecsSinceEpoch()));
}

} // namespace

class TestLineStamp : public QObject {
    Q_OBJECT

private slots:
    void localTimeToTheMillisecond()
    {
        // One stamp serves all the cases, so anything it keeps from one call to the next is put to
        // the test, as when 56.789 is followed by 56.005 in the same second.
        LineStamp stamp;
        // In an order that changes the second, only the milliseconds, and goes back in time.
        const struct {
            std::chrono::system_clock::time_point time;
            const char* text;
        } cases[] = {
            {localTime(12, 34, 56, 789), "12:34:56.789 "}, {localTime(12, 34, 56, 5), "12:34:56.005 "},
            {localTime(12, 34, 57, 0), "12:34:57.000 "},   {localTime(0, 0, 0, 999), "00:00:00.999 "},
            {localTime(23, 59, 59, 40), "23:59:59.040 "},  {localTime(23, 59, 59, 40), "23:59:59.040 "},
        };
        for (const auto& each : cases)
            QCOMPARE(stamp.textFor(each.time).toString(), QString::fromLatin1(each.text));
    }

    void beforeTheEpoch()
    {
        LineStamp stamp;
        // One millisecond before the epoch must round down to second -1 with 999 ms; truncating
        // towards zero would give second 0 and -1 ms.
        const auto justBefore = std::chrono::system_clock::time_point(std::chrono::milliseconds(-1));
        // The expected text is computed, as its hour and minute depend on the local zone.
        const QTime local = QDateTime::fromMSecsSinceEpoch(-1).time();
        QCOMPARE(stamp.textFor(justBefore).toString(), local.toString(QStringLiteral("HH:mm:ss.zzz ")));
    }
};

QTEST_GUILESS_MAIN(TestLineStamp)
#include "tst_linestamp.moc"
