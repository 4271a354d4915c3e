// SPDX-License-Identifier: MIT
#include "BenchConnection.h"

#include "Formquarn.h"
#include "FormquarnUi.h"
#include "MenuEntryTag.h"

#include <QAction>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>

namespace {

// Longer than any measurement, so the window keeps waiting.
constexpr char kUnplugCommand[] = "unplug 100000\r";
// Generous bound: waitUntil returns as soon as the loss shows, so only a failed run takes the full
// time.
constexpr std::chrono::seconds kLossNoticed{5};
// A network port opens off the UI thread, within the library's 3 s.
constexpr std::chrono::seconds kOpened{5};

// Runs the event loop until done, or for at most bound; done's last answer.
bool waitUntil(const std::function<bool()>& done, std::chrono::seconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    // steady_clock never goes back, so a change of the system time cannot stretch or cut the wait.
    while (!done() && std::chrono::steady_clock::now() < end) {
        // exec sleeps until events come, so timers and queued calls of the window run meanwhile;
        // the 10 ms timer ends each pass so that done is asked again.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

} // namespace

// An unknown name leaves target as the caller set it.
bool BenchConnection::parseTarget(const QByteArray& name, Target& target)
{
    if (name == "disconnected")
        target = Target::None;
    else if (name == "board")
        target = Target::Board;
    else if (name == "pty")
        target = Target::PseudoTerminal;
    else if (name == "network")
        target = Target::NetworkPort;
    else if (name == "waiting")
        target = Target::WaitingForBoard;
    else
        return false;
    return true;
}

BenchConnection::BenchConnection(Target target) : target(target)
{
    const bool board = target == Target::Board || target == Target::WaitingForBoard;
    // Both variables are written whatever the target, so a value inherited from the shell cannot
    // pick another device.
    qputenv("ZUKQIO_SIMULATE", board ? "board" : "");
    if (target == Target::PseudoTerminal) {
        // The far end must exist before its path can be named, and the member keeps it alive as
        // long as this object.
        pty = std::make_unique<PseudoTerminal>();
        qputenv("ZUKQIO_PORTS", pty->portPath());
    } else if (target == Target::NetworkPort) {
        server = std::make_unique<Ser2netServer>();
        qputenv("ZUKQIO_PORTS", server->url());
    } else {
        qputenv("ZUKQIO_PORTS", "");
    }
}

bool BenchConnection::connect(TForm1& form)
{
    if (target == Target::None)
        return true;
    // Fills the list that the captions and index 0 below refer to; with no device there is nothing
    // to click.
    if (form.uartList.EnumerateDevices() == 0)
        return false;
    if (target == Target::WaitingForBoard)
        form.ui->connectTypeReconnect->trigger();
    const bool terminalOnly = target == Target::PseudoTerminal || target == Target::NetworkPort;
    // Named as the application menu names it.
    QAction entry(terminalOnly ? form.DeviceCaption(form.uartList, 0) : form.BoardCaption(form.uartList, 0));
    entry.setData(MenuEntryTag{0, terminalOnly}.encode());
    // Called directly, so the entry on the stack outlives the handler's use of sender data.
    form.menuButtonBigMenuSubItemClick(&entry);
    if (!awaitOpen(form))
        return false;
    if (target != Target::WaitingForBoard)
        return true;
    // Typed key by key as a user would, the final carriage return included.
    for (QChar key : QString::fromLatin1(kUnplugCommand))
        form.memoTextKeyPress(key);
    // The running reconnect timer is the sign that the window has noticed the loss and now waits
    // for the board.
    return waitUntil([&form] { return form.ui->timerReconnect->isActive(); }, kLossNoticed);
}

bool BenchConnection::awaitOpen(TForm1& form)
{
    return waitUntil([&form] { return form.uartTerminal.IsOpen() != 0; }, kOpened);
}
