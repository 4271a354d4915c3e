// SPDX-License-Identifier: MIT
// Prints the time from a change of an input line to its indicator showing it, on the simulated
// board: the firmware's "lines cts 1" and "lines cts 0" in turn, 50 changes, each sent after the
// window has been left alone for a random part of the watch's interval. Median, 90th percentile
// and worst, in milliseconds.
#include "BenchWindow.h"
#include "Formquarn.h"
#include "LineIndicator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kChanges = 50;
constexpr std::chrono::milliseconds kGiveUp{2000};
constexpr int kSpreadMilliseconds = 100;

void runEventLoopFor(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The firmware takes the command as soon as it is written, so the line changes then.
double millisecondsUntilShown(TForm1& form, const LineIndicator& cts, bool on)
{
    QElapsedTimer elapsed;
    elapsed.start();
    form.SendBytes(on ? QByteArrayLiteral("lines cts 1\r") : QByteArrayLiteral("lines cts 0\r"));
    while (cts.isChecked() != on && elapsed.elapsed() < kGiveUp.count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return cts.isChecked() == on ? double(elapsed.nsecsElapsed()) / 1e6 : -1;
}

} // namespace

int main(int, char* argv[])
{
    BenchWindow bench(BenchConnection::Target::Board, argv);
    TForm1& form = bench.form();
    const auto* cts = form.findChild<LineIndicator*>(QStringLiteral("indicatorCTS"));
    if (cts == nullptr || !bench.connect()) {
        std::fprintf(stderr, "the board did not open\n");
        return 1;
    }
    std::vector<double> latencies;
    for (int i = 0; i < kChanges; ++i) {
        runEventLoopFor(
            std::chrono::milliseconds(QRandomGenerator::global()->bounded(kSpreadMilliseconds) + 20));
        const double latency = millisecondsUntilShown(form, *cts, i % 2 == 0);
        if (latency < 0) {
            std::fprintf(stderr, "change %d not shown within %lld ms\n", i,
                         static_cast<long long>(kGiveUp.count()));
            return 1;
        }
        latencies.push_back(latency);
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("line change to indicator over %d changes: median %.1f ms, 90%% %.1f ms, worst %.1f ms\n",
                kChanges, latencies[latencies.size() / 2], latencies[latencies.size() * 9 / 10],
                latencies.back());
    form.close();
    return 0;
}
