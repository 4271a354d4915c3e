// SPDX-License-Identifier: MIT
// Pushes data through the receive path into both terminal views and prints the rate, the rate per
// second of the process's CPU time (steadier than the rate on a busy machine) and the peak
// resident memory. Blocks of 4096 bytes are handed over from a worker thread through the render
// gate, as the receive worker does, while the UI thread runs its event loop and paints. With the
// switch "hold", "Hold" is down throughout: the blocks wait in the hold queue, and the time that
// releasing it takes at the end is printed too.
#include "BenchPayloads.h"
#include "BenchPlatform.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "RenderGate.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QThread>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr qint64 kDefaultMegabytes = 100;
qint64 bytesPerPayload = 0;
constexpr int kBlockSize = 4096;
constexpr int kPatternSize = kBlockSize * 8;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Feeds one payload, as the receive worker would, and returns the seconds it took.
double feed(TForm1& form, RenderGate& gate, const QByteArray& pattern)
{
    const auto start = std::chrono::steady_clock::now();
    int offset = 0;
    const std::uint64_t generation = gate.newGeneration();
    for (qint64 sent = 0; sent < bytesPerPayload; sent += kBlockSize) {
        const auto* block = reinterpret_cast<const std::uint8_t*>(pattern.constData() + offset);
        gate.run(generation, [&] { form.DisplayReceived(block, kBlockSize); });
        offset = (offset + kBlockSize) % (pattern.size() - kBlockSize);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[])
{
    useOffscreenUnlessSet();
    // Fewer megabytes make quick runs under a profiler.
    bytesPerPayload = payloadBytes(argc, argv, kDefaultMegabytes);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    TForm1 form;
    form.resize(772, 442);
    form.show();
    RenderGate gate(&form, [] {});
    const bool hold = hasSwitch(argc, argv, "hold");
    form.ui->buttonHold->setChecked(hold);

    const std::vector<Payload> payloads = benchPayloads(kPatternSize);
    std::printf("%-36s %10s %14s %14s\n", "payload", "MB/s", "MB/CPU second", "peak RSS (MB)");
    // One event loop for all payloads, so the window paints throughout as it does for a user.
    std::unique_ptr<QThread> feeder(QThread::create([&] {
        for (const Payload& payload : payloads) {
            QCheckBox* ansiColours = form.ui->buttonAnsiColours;
            if (ansiColours->isChecked() != payload.ansiColours)
                QMetaObject::invokeMethod(ansiColours, &QCheckBox::click, Qt::BlockingQueuedConnection);
            const double cpuBefore = cpuSeconds();
            const double seconds = feed(form, gate, payload.pattern);
            const double cpu = cpuSeconds() - cpuBefore;
            std::printf("%-36s %10.1f %14.1f %14.1f\n", payload.name, bytesPerPayload / seconds / 1e6,
                        bytesPerPayload / cpu / 1e6, peakResidentKilobytes() / 1024.0);
            std::fflush(stdout);
        }
    }));
    QObject::connect(feeder.get(), &QThread::finished, qApp, &QCoreApplication::quit);
    feeder->start();
    QApplication::exec();
    feeder->wait();
    if (hold) {
        QElapsedTimer release;
        release.start();
        form.ui->buttonHold->setChecked(false);
        std::printf("releasing what was held: %.1f ms\n", release.nsecsElapsed() / 1e6);
    }
    gate.close();
    return 0;
}
