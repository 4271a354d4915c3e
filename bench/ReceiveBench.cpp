// Pushes data through the receive path into both terminal views and prints the rate, the rate per
// second of the process's CPU time (steadier than the rate on a busy machine) and the peak
// resident memory. Blocks of 4096 bytes are handed over from a worker thread through the render
// gate, as the receive worker does, while the UI thread runs its event loop and paints.
#include "Formquarn.h"
#include "RenderGate.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {

qint64 bytesPerPayload = 100LL * 1024 * 1024;
constexpr int kBlockSize = 4096;

QByteArray textLines()
{
    QByteArray line;
    for (int i = 0; i < 78; ++i)
        line += char(0x20 + (i * 7) % 95);
    line += "\r\n";
    QByteArray block;
    while (block.size() < kBlockSize * 8)
        block += line;
    return block;
}

QByteArray longRun()
{
    QByteArray block;
    for (int i = 0; i < kBlockSize * 8; ++i)
        block += char('!' + i % 94);
    return block;
}

QByteArray randomBytes()
{
    QByteArray block(kBlockSize * 8, 0);
    QRandomGenerator generator(7487);
    for (char& byte : block)
        byte = char(generator.bounded(256));
    return block;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Payload {
    const char* name;
    QByteArray pattern;
};

// Feeds one payload, as the receive worker would, and returns the seconds it took.
double feed(TForm1& form, RenderGate& gate, const QByteArray& pattern)
{
    const auto start = std::chrono::steady_clock::now();
    int offset = 0;
    for (qint64 sent = 0; sent < bytesPerPayload; sent += kBlockSize) {
        const auto* block = reinterpret_cast<const std::uint8_t*>(pattern.constData() + offset);
        gate.run([&] { form.DisplayReceived(block, kBlockSize); });
        offset = (offset + kBlockSize) % (pattern.size() - kBlockSize);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // An optional argument sets the megabytes per payload, for quick runs under a profiler. The
    // window never sees it: a lone argument is a settings file to the window.
    if (argc > 1)
        bytesPerPayload = std::max(1LL, QByteArray(argv[1]).toLongLong()) * 1024 * 1024;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    TForm1 form;
    form.resize(772, 442);
    form.show();
    RenderGate gate(&form);

    const Payload payloads[] = {
        {"text lines (78 printable + CR LF)", textLines()},
        {"one long run without line ends", longRun()},
        {"uniformly random bytes", randomBytes()},
    };
    std::printf("%-36s %10s %14s %14s\n", "payload", "MB/s", "MB/CPU second", "peak RSS (MB)");
    // One event loop for all payloads, so the window paints throughout as it does for a user.
    std::unique_ptr<QThread> feeder(QThread::create([&] {
        for (const Payload& payload : payloads) {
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
    gate.close();
    return 0;
}
