// SPDX-License-Identifier: MIT
// Prints how much processor time the program takes while nothing happens, in one state:
//   idle_cpu_bench disconnected|board|pty|network|waiting [seconds] [console]
// The window is built and connected as the user would have it (with "console", the console page
// on top after a screenful has arrived), left alone for a few seconds to
// settle, then watched for the given time (30 s by default): CPU time as a share of one core and
// wake-ups (voluntary context switches) per second, for the process and for each thread.
#include "BenchWindow.h"
#include "Formquarn.h"
#include "PseudoTerminal.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr std::chrono::seconds kSettle{3};
constexpr std::chrono::seconds kDefaultWatch{30};

struct ThreadUse {
    QString name;
    double cpuSeconds = 0;
    long long wakeUps = 0;
};

// Per thread id, from /proc: utime and stime, and the voluntary context switches.
QMap<QString, ThreadUse> threadUse()
{
    QMap<QString, ThreadUse> use;
    const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!stat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
            continue;
        const QByteArray statLine = stat.readAll();
        // The name is in parentheses and may hold blanks; the fields after it are plain.
        const int nameEnd = statLine.lastIndexOf(')');
        const QList<QByteArray> fields = statLine.mid(nameEnd + 2).split(' ');
        ThreadUse entry;
        entry.name = QString::fromLatin1(
            statLine.mid(statLine.indexOf('(') + 1, nameEnd - statLine.indexOf('(') - 1));
        // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        entry.cpuSeconds = (fields.value(11).toLongLong() + fields.value(12).toLongLong()) / ticksPerSecond;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                entry.wakeUps = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        use.insert(task, entry);
    }
    return use;
}

// A loop of its own: quitting the application would close the window, and so disconnect.
void runEventLoopFor(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    BenchConnection::Target target{};
    if (argc < 2 || !BenchConnection::parseTarget(argv[1], target)) {
        std::fprintf(stderr,
                     "usage: idle_cpu_bench disconnected|board|pty|network|waiting [seconds] [console]\n");
        return 2;
    }
    const bool console = QByteArray(argv[argc - 1]) == "console";
    const int watchSeconds = argc > 2 ? std::atoi(argv[2]) : 0;
    const std::chrono::seconds watch = watchSeconds > 0 ? std::chrono::seconds(watchSeconds) : kDefaultWatch;
    BenchWindow bench(target, argv);
    TForm1& form = bench.form();
    if (!bench.connect()) {
        std::fprintf(stderr, "the device did not open, or did not go away\n");
        return 1;
    }
    if (console) {
        form.ShowConsolePage();
        if (const PseudoTerminal* pty = bench.farEnd()) {
            const QByteArray screenful = QByteArray("\x1b[1;32mlogin:\x1b[0m ready\r\n").repeated(30);
            if (::write(pty->farEnd(), screenful.constData(), std::size_t(screenful.size())) < 0)
                std::perror("writing to the pseudo-terminal");
        }
    }
    runEventLoopFor(kSettle);

    const QMap<QString, ThreadUse> before = threadUse();
    const auto start = std::chrono::steady_clock::now();
    runEventLoopFor(watch);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const QMap<QString, ThreadUse> after = threadUse();

    std::printf("idle %s%s over %.1f s\n", argv[1], console ? ", console page on top" : "", seconds);
    std::printf("%-16s %10s %12s\n", "thread", "% of core", "wake-ups/s");
    double totalCpu = 0;
    long long totalWakeUps = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const ThreadUse start = before.value(it.key());
        const double cpu = it->cpuSeconds - start.cpuSeconds;
        const long long wakeUps = it->wakeUps - start.wakeUps;
        totalCpu += cpu;
        totalWakeUps += wakeUps;
        if (cpu > 0 || wakeUps > 0)
            std::printf("%-16s %10.2f %12.1f\n", qPrintable(it->name), 100 * cpu / seconds,
                        wakeUps / seconds);
    }
    std::printf("%-16s %10.2f %12.1f\n", "process", 100 * totalCpu / seconds, totalWakeUps / seconds);
    form.close();
    return 0;
}
