// SPDX-License-Identifier: MIT
// Prints how evenly a repeating macro reaches the device and what a slow repeat costs:
//   sendbar_bench [seconds of the 10 ms repeat] [seconds of each idle watch]
// The window is connected to a pseudo-terminal whose far end is read as soon as bytes come. A
// macro of one byte repeats every 10 ms (60 s by default): the periods between arrivals at the
// far end, median, 99th percentile and worst, and the turns that never came. Then the processor
// time of the program connected and left alone, and again with a macro repeating every second
// (30 s each by default), the far end's reading left out.
#include "BenchWindow.h"
#include "FarEndReader.h"
#include "Formquarn.h"
#include "Percentile.h"
#include "SendBar.h"

#include <QAction>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kFastPeriod{10};
constexpr std::chrono::milliseconds kSlowPeriod{1000};
constexpr std::chrono::seconds kDefaultFastRun{60};
constexpr std::chrono::seconds kDefaultIdleWatch{30};
constexpr std::chrono::seconds kSettle{2};

void runEventLoopFor(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double processCpuSeconds()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

// The program's share of one core over the watch, the far end's reading taken out.
double cpuPercent(FarEndReader& reader, std::chrono::seconds watch)
{
    const double readerBefore = reader.cpuSeconds();
    const double before = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    runEventLoopFor(watch);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double used = processCpuSeconds() - before - (reader.cpuSeconds() - readerBefore);
    return 100 * used / seconds;
}

std::chrono::seconds secondsArgument(int argc, char* argv[], int index, std::chrono::seconds otherwise)
{
    return argc > index ? std::chrono::seconds(std::max(1, std::atoi(argv[index]))) : otherwise;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::chrono::seconds fastRun = secondsArgument(argc, argv, 1, kDefaultFastRun);
    const std::chrono::seconds idleWatch = secondsArgument(argc, argv, 2, kDefaultIdleWatch);
    BenchWindow bench(BenchConnection::Target::PseudoTerminal, argv);
    TForm1& form = bench.form();
    auto* menuSendBar = form.findChild<QAction*>(QStringLiteral("menuSendBar"));
    auto* bar = form.findChild<SendBar*>(QStringLiteral("sendBar"));
    if (!menuSendBar || !bar || !bench.connect()) {
        std::fprintf(stderr, "the send bar is missing, or the pseudo-terminal did not open\n");
        return 1;
    }
    menuSendBar->trigger();
    bar->setMacros({{QStringLiteral("Fast"), QStringLiteral("x"), false, kFastPeriod},
                    {QStringLiteral("Slow"), QStringLiteral("y"), false, kSlowPeriod}});
    const int turns = int(fastRun / kFastPeriod);
    FarEndReader reader(bench.farEnd()->farEnd(), turns + 1000);
    runEventLoopFor(kSettle);

    bar->pressMacro(0);
    runEventLoopFor(fastRun);
    bar->pressMacro(0);
    runEventLoopFor(100ms);
    const int arrived = reader.count();
    if (arrived < 2) {
        std::fprintf(stderr, "the macro's bytes did not arrive\n");
        return 1;
    }
    std::vector<double> periods;
    for (int i = 1; i < arrived; ++i)
        periods.push_back(
            std::chrono::duration<double, std::milli>(reader.arrival(i) - reader.arrival(i - 1)).count());
    std::printf("macro every %lld ms to a pseudo-terminal for %lld s: %d bytes of %d turns\n",
                static_cast<long long>(kFastPeriod.count()), static_cast<long long>(fastRun.count()),
                arrived, turns);
    std::printf("period at the far end: median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n",
                percentile(periods, 0.5), percentile(periods, 0.99), percentile(periods, 1.0));

    const double idle = cpuPercent(reader, idleWatch);
    const int beforeSlow = reader.count();
    bar->pressMacro(1);
    const double repeating = cpuPercent(reader, idleWatch);
    bar->pressMacro(1);
    std::printf(
        "CPU over %lld s, connected: idle %.3f %% of a core, with a 1 s repeat %.3f %% (%d bytes sent)\n",
        static_cast<long long>(idleWatch.count()), idle, repeating, reader.count() - beforeSlow);
    form.close();
    return 0;
}
