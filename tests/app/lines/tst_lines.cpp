// SPDX-License-Identifier: MIT
// The parts of the line signals on their own: the watch's thread and what it reports, the timed
// break, and the indicators.
#include "BreakHold.h"
#include "LineIndicator.h"
#include "LineSignals.h"
#include "LineWatch.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Look = std::pair<ZU_STATUS, std::uint32_t>;

// Answers the watch's looks from a script, the last answer over and over, and counts them.
class ScriptedPort {
public:
    // The script needs at least one answer: with none, size() - 1 would wrap round and index past
    // the end.
    explicit ScriptedPort(std::vector<Look> answers) : answers_(std::move(answers)) {}

    // The returned function holds a pointer to this port and runs on the watch's thread. The port
    // therefore has to outlive the watch, which the tests ensure by declaring it first.
    LineWatch::Look look()
    {
        return [this](std::uint32_t& lines) {
            std::lock_guard lock(mutex_);
            // The look count is also the index: with six answers the seventh look gets min(6, 5) =
            // 5, the last one again.
            const Look answer = answers_[std::min(looks_, answers_.size() - 1)];
            ++looks_;
            lines = answer.second;
            return answer.first;
        };
    }
    std::size_t looks()
    {
        std::lock_guard lock(mutex_);
        return looks_;
    }

private:
    // Guards looks_, which the watch's thread advances while the test reads it.
    std::mutex mutex_;
    std::vector<Look> answers_;
    std::size_t looks_ = 0;
};

// Unpacks the recorded signals, status first and lines second, so a whole run compares with one
// list.
QList<Look> reports(const QSignalSpy& spy)
{
    QList<Look> seen;
    for (const QList<QVariant>& report : spy)
        seen << Look{report.at(0).value<ZU_STATUS>(), report.at(1).value<std::uint32_t>()};
    return seen;
}

// Finds the box by object name, such as "indicatorCTS". The result is null if there is no such
// child.
LineIndicator* indicator(const LineSignals& lineSignals, const char* line)
{
    return lineSignals.findChild<LineIndicator*>(QStringLiteral("indicator") + QLatin1String(line));
}

} // namespace

class TestLines : public QObject {
    Q_OBJECT
private slots:
    void watchReportsChangesOnly();
    void watchLooksOnceAtAPortWithoutLines();
    void stoppedWatchReportsNothingMore();
    void stopWaitsForTheLookInProgress();
    void breakIsHeldThenReleased();
    void breakRefusedHoldsNothing();
    void breakReleasedEarly();
    void indicatorsShowLooks_data();
    void indicatorsShowLooks();
    void indicatorTakesNoInput();
};

void TestLines::watchReportsChangesOnly()
{
    // Repeats stand next to each other, so six answers hold four changes. The last step changes
    // only the status, as the lines are 0 on both sides, and still has to be reported.
    ScriptedPort port({{ZU_OK, ZU_MODEM_CTS},
                       {ZU_OK, ZU_MODEM_CTS},
                       {ZU_OK, ZU_MODEM_CTS | ZU_MODEM_DSR},
                       {ZU_DEVICE_LOST, 0},
                       {ZU_DEVICE_LOST, 0},
                       {ZU_OK, 0}});
    LineWatch watch;
    QSignalSpy seen(&watch, &LineWatch::seen);
    watch.start(port.look());
    // The seventh look is the first to repeat the final answer, so that repeat is covered too.
    QTRY_VERIFY(port.looks() > 6);
    // The reports cross from the watch's thread and arrive only while events are handled, which
    // this macro does as it waits.
    QTRY_COMPARE(seen.size(), 4);
    const QList<Look> expected = {
        {ZU_OK, ZU_MODEM_CTS}, {ZU_OK, ZU_MODEM_CTS | ZU_MODEM_DSR}, {ZU_DEVICE_LOST, 0}, {ZU_OK, 0}};
    QCOMPARE(reports(seen), expected);
    watch.stop();
    QVERIFY(!watch.isWatching());
}

void TestLines::watchLooksOnceAtAPortWithoutLines()
{
    ScriptedPort port({{ZU_NOT_SUPPORTED, 0}});
    LineWatch watch;
    QSignalSpy seen(&watch, &LineWatch::seen);
    watch.start(port.look());
    QTRY_COMPARE(seen.size(), 1);
    QCOMPARE(reports(seen).first(), Look(ZU_NOT_SUPPORTED, 0));
    // Three intervals are enough for further looks to show up if the watch had gone on.
    QTest::qWait(int(3 * LineWatch::kLookInterval.count()));
    QCOMPARE(port.looks(), std::size_t{1});
    // Still watching as far as the window is concerned, until the connection ends.
    QVERIFY(watch.isWatching());
}

// A look that ended just before the stop is never shown after it: the window may already have
// greyed the indicators out.
void TestLines::stoppedWatchReportsNothingMore()
{
    ScriptedPort port({{ZU_OK, ZU_MODEM_RI}});
    LineWatch watch;
    QSignalSpy seen(&watch, &LineWatch::seen);
    watch.start(port.look());
    // Waited for without taking events, so the report stays queued until after the stop.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (port.looks() == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QVERIFY(port.looks() >= 1);
    watch.stop();
    // Delivers whatever the watch's thread had queued, so a report that survived the stop would be
    // counted here.
    QCoreApplication::processEvents();
    QCOMPARE(seen.size(), 0);
    // A new start reports afresh.
    watch.start(port.look());
    // The port answers the same as before the stop, so the new run must not compare its first look
    // with one from the run before.
    QTRY_COMPARE(seen.size(), 1);
}

void TestLines::stopWaitsForTheLookInProgress()
{
    // Set on the watch's thread and read here, hence atomic. Both are declared before the watch,
    // so they still exist while it is being destroyed.
    std::atomic<bool> looking{false};
    std::atomic<bool> lookEnded{false};
    LineWatch watch;
    watch.start([&](std::uint32_t& lines) {
        looking = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        lookEnded = true;
        lines = 0;
        return ZU_STATUS(ZU_OK);
    });
    QTRY_VERIFY(looking.load());
    // Has to block until the running look returns. Coming back sooner would leave the thread using
    // a port, or here local variables, that may be gone.
    watch.stop();
    QVERIFY(lookEnded.load());
}

void TestLines::breakIsHeldThenReleased()
{
    // Records the calls that reach the port, true for break on and false for off. Declared before
    // the hold, so it is still there if the hold calls back while being destroyed.
    std::vector<bool> calls;
    BreakHold hold([&](bool on) {
        calls.push_back(on);
        return ZU_STATUS(ZU_OK);
    });
    QSignalSpy held(&hold, &BreakHold::heldChanged);
    hold.send();
    // send() switches the break on before it returns; only the release waits for the timer.
    QVERIFY(hold.isHeld());
    // A second press while held neither restarts nor repeats the break.
    hold.send();
    QCOMPARE(calls, std::vector<bool>{true});
    // The release comes from the event loop, so the test has to let events run.
    QTRY_VERIFY(!hold.isHeld());
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(calls, (std::vector<bool>{true, false}));
    // One signal for on and one for off; the second send() adds none.
    QCOMPARE(held.size(), 2);
    QCOMPARE(held.at(0).at(0).toBool(), true);
    QCOMPARE(held.at(1).at(0).toBool(), false);
}

void TestLines::breakRefusedHoldsNothing()
{
    std::vector<bool> calls;
    BreakHold hold([&](bool on) {
        calls.push_back(on);
        return ZU_STATUS(ZU_NOT_SUPPORTED);
    });
    QSignalSpy held(&hold, &BreakHold::heldChanged);
    hold.send();
    QVERIFY(!hold.isHeld());
    // With nothing held, release() must not reach the port: calls still has its single entry
    // below.
    hold.release();
    // Twice the hold time, so a timer started in spite of the refusal would have fired by now.
    QTest::qWait(int(2 * BreakHold::kHold.count()));
    QCOMPARE(calls, std::vector<bool>{true});
    QCOMPARE(held.size(), 0);
}

void TestLines::breakReleasedEarly()
{
    std::vector<bool> calls;
    BreakHold hold([&](bool on) {
        calls.push_back(on);
        return ZU_STATUS(ZU_OK);
    });
    hold.send();
    // The port is released within this call; no events run before the checks.
    hold.release();
    QVERIFY(!hold.isHeld());
    QCOMPARE(calls, (std::vector<bool>{true, false}));
    // The timer is gone with the break: no second release.
    QTest::qWait(int(2 * BreakHold::kHold.count()));
    QCOMPARE(calls, (std::vector<bool>{true, false}));
}

// The "checked" column lists the lines that are on in the order CTS, DSR, RI, CD, the order in
// which the test collects them. An empty tool tip means it is not checked, not that it has to be
// empty.
void TestLines::indicatorsShowLooks_data()
{
    QTest::addColumn<ZU_STATUS>("status");
    QTest::addColumn<std::uint32_t>("lines");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("CTS and CD") << ZU_STATUS(ZU_OK) << std::uint32_t{ZU_MODEM_CTS | ZU_MODEM_CD}
                                << QStringLiteral("CTS CD") << QString();
    QTest::newRow("all") << ZU_STATUS(ZU_OK) << std::uint32_t{0xf0} << QStringLiteral("CTS DSR RI CD")
                         << QString();
    // 0u rather than 0: the value has to have the column's unsigned type.
    QTest::newRow("none") << ZU_STATUS(ZU_OK) << 0u << QString() << QString();
    QTest::newRow("no lines") << ZU_STATUS(ZU_NOT_SUPPORTED) << 0u << QString()
                              << QStringLiteral("This port cannot report its lines");
    // Any other failure gets its own tool tip, so a port that has no lines can be told from one
    // that stopped answering.
    QTest::newRow("failed look") << ZU_STATUS(ZU_DEVICE_LOST) << 0u << QString()
                                 << QStringLiteral("The port did not report its lines");
}

void TestLines::indicatorsShowLooks()
{
    QFETCH(ZU_STATUS, status);
    QFETCH(std::uint32_t, lines);
    QFETCH(QString, checked);
    QFETCH(QString, toolTip);
    LineSignals lineSignals;
    QCOMPARE(indicator(lineSignals, "CTS")->toolTip(),
             QStringLiteral("Not connected: the lines show while a device is connected"));
    // From a state with every line on, so a line left on shows.
    lineSignals.showLook(ZU_OK, 0xf0);
    lineSignals.showLook(status, lines);
    QStringList on;
    for (const char* line : {"CTS", "DSR", "RI", "CD"}) {
        LineIndicator* box = indicator(lineSignals, line);
        QVERIFY(box != nullptr);
        // Only a successful look enables the boxes. After a failed one they are greyed out and, by
        // the rows, also unchecked.
        QCOMPARE(box->isEnabled(), status == ZU_OK);
        if (box->isChecked())
            on << QLatin1String(line);
        if (!toolTip.isEmpty())
            QCOMPARE(box->toolTip(), toolTip);
        // What assistive technology reads: the line's name and its state.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        // The box still presents itself as a check box to assistive technology, though it takes no
        // input.
        QCOMPARE(accessible->role(), QAccessible::CheckBox);
        QCOMPARE(accessible->text(QAccessible::Name), QLatin1String(line));
        QCOMPARE(bool(accessible->state().checked), box->isChecked());
    }
    QCOMPARE(on.join(QLatin1Char(' ')), checked);
    // In the rows with CD on this has to clear it, not just grey it out.
    lineSignals.showDisconnected();
    QVERIFY(!indicator(lineSignals, "CD")->isEnabled() && !indicator(lineSignals, "CD")->isChecked());
}

// The boxes show the port's state, so mouse, keyboard, click() and accessibility actions must all
// leave them as they are.
void TestLines::indicatorTakesNoInput()
{
    LineSignals lineSignals;
    // One line on and one off, so a toggle shows in either direction.
    lineSignals.showLook(ZU_OK, ZU_MODEM_DSR);
    lineSignals.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lineSignals));
    LineIndicator* dsr = indicator(lineSignals, "DSR");
    LineIndicator* ri = indicator(lineSignals, "RI");
    QTest::mouseClick(dsr, Qt::LeftButton);
    QTest::mouseClick(ri, Qt::LeftButton);
    // Sent straight to the box, which could not get the key by focus.
    QTest::keyClick(ri, Qt::Key_Space);
    ri->click();
    for (QAccessibleInterface* accessible :
         {QAccessible::queryAccessibleInterface(dsr), QAccessible::queryAccessibleInterface(ri)}) {
        QAccessibleActionInterface* actions = accessible->actionInterface();
        QVERIFY(actions != nullptr);
        // Runs whatever actions the box offers by name, so one added later is covered as well. An
        // empty list passes.
        for (const QString& action : actions->actionNames())
            actions->doAction(action);
    }
    QVERIFY(dsr->isChecked());
    QVERIFY(!ri->isChecked());
    QCOMPARE(dsr->focusPolicy(), Qt::NoFocus);
}

// Widgets need a QApplication, so this is not the GUI-less main of the other tests.
QTEST_MAIN(TestLines)
#include "tst_lines.moc"
