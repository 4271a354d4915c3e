// Prints what the window costs at rest with "Reconnect When Back" on, on the simulated board:
// disconnected, connected, and waiting for the board after it went away, and what one look for
// the lost board costs. The share of a core is the process's user and system time over the wall
// time of each state.
#include "Formquarn.h"
#include "FormquarnUi.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop until done() holds or the time is up.
template <typename Done> void runUntil(Done done, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    while (!done() && Clock::now() < end) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void measure(const char* state, std::chrono::seconds span, const int& looks)
{
    const int looksBefore = looks;
    const double cpuBefore = cpuSeconds();
    const auto start = Clock::now();
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%-34s %10.2f %12.2f\n", state, 100.0 * (cpuSeconds() - cpuBefore) / wall,
                (looks - looksBefore) / wall);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qEnvironmentVariableIsEmpty("ZUKQIO_SIMULATE"))
        qputenv("ZUKQIO_SIMULATE", "board");
    // An optional argument sets the seconds per state. The window never sees it: a lone argument
    // is a settings file to the window.
    const std::chrono::seconds span{argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 30};
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    TForm1 form;
    form.show();
    int looks = 0;
    QObject::connect(form.ui->timerReconnect, &QTimer::timeout, [&looks] { ++looks; });
    form.ui->connectTypeReconnect->trigger();

    std::printf("%-34s %10s %12s\n", "state", "% of core", "looks / s");
    measure("disconnected", span, looks);

    form.buttonBigClick();
    QAction board;
    board.setData(0);
    form.menuButtonBigMenuSubItemClick(&board);
    if (!form.uartTerminal.IsOpen()) {
        std::fprintf(stderr, "no simulated board to connect to\n");
        return 1;
    }
    measure("connected to the board", span, looks);

    // Away for longer than the measurement.
    for (const QChar character : QStringLiteral("unplug 100000\r")) {
        QChar key = character;
        form.memoTextKeyPress(key);
    }
    runUntil([&form] { return form.ui->timerReconnect->isActive(); }, std::chrono::seconds(5));
    if (!form.ui->timerReconnect->isActive()) {
        std::fprintf(stderr, "the board did not go away\n");
        return 1;
    }
    measure("waiting for the board to come back", span, looks);

    // One look on its own, out of the timer's way.
    constexpr int kLooks = 2000;
    const double cpuBefore = cpuSeconds();
    for (int i = 0; i < kLooks; ++i)
        form.timerReconnectTimer();
    const double perLook = (cpuSeconds() - cpuBefore) / kLooks;
    std::printf("one look: %.1f us of CPU, %.4f %% of a core at two looks a second\n", perLook * 1e6,
                100.0 * 2 * perLook);
    return 0;
}
