// SPDX-License-Identifier: MIT
// Sends files through the real window's File page to a pseudo-terminal whose far end reads at once:
// a file of random bytes and a sparse one of zeros. Prints the rate, how much the peak resident
// memory grew during each send, and how long an event posted to the UI thread waited.
#include "BenchConnection.h"
#include "BenchPlatform.h"
#include "EventProbe.h"
#include "FileDialogDefinition.h"
#include "Formquarn.h"
#include "FormquarnUi.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kDefaultRandomMiB = 64;
constexpr qint64 kDefaultSparseMiB = 1024;

// A missing argument gives the fallback. Text that is not a number converts to 0 and is raised to
// 1, as are zero and negative values, so the size is at least one mebibyte.
qint64 mebibytesArgument(int argc, char* argv[], int index, qint64 fallback)
{
    return argc > index ? std::max(1LL, QByteArray(argv[index]).toLongLong()) : fallback;
}

// A field of /proc/self/status in kB.
long statusKilobytes(const char* field)
{
    // The field name must include its colon, since it is matched against the start of the line and
    // cut off by its length. What remains is trimmed and split at the blank before "kB", leaving
    // the number. Returns -1 if the file does not open or no line matches.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Starts the peak resident memory afresh from what is resident now.
void resetPeakResident()
{
    // Writing 5 here makes the kernel set VmHWM back to the current resident size. Without it the
    // second send would report the peak of the first.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Reads the far end as fast as it comes and counts the bytes.
class Drain {
public:
    // The thread starts only in the constructor's body, when bytes and stop are already
    // initialised.
    explicit Drain(int fd)
        : thread(QThread::create([this, fd] {
              char chunk[65536];
              while (!stop) {
                  pollfd event{fd, POLLIN, 0};
                  // The 10 ms limit lets the loop look at stop again even when nothing arrives, so
                  // the destructor's wait stays short.
                  if (poll(&event, 1, 10) > 0 && (event.revents & POLLIN)) {
                      const ssize_t n = ::read(fd, chunk, sizeof chunk);
                      if (n > 0)
                          bytes += n;
                  }
              }
          }))
    {
        thread->start();
    }
    ~Drain()
    {
        stop = true;
        thread->wait();
    }
    // Added to on the drain thread and read on the UI thread, hence atomic. It runs on across
    // sends.
    std::atomic<qint64> bytes{0};

private:
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> thread;
};

bool writeRandomFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray chunk(kMiB, Qt::Uninitialized);
    // Whole chunks are written, so size must be a multiple of kMiB: 1.5 MiB would come out as 2
    // MiB. main() multiplies by kMiB.
    for (qint64 written = 0; written < size; written += chunk.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(chunk.data()),
                                              chunk.size() / qsizetype(sizeof(quint32)));
        if (file.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

bool writeSparseFile(const QString& path, qint64 size)
{
    QFile file(path);
    // Growing the file by resize writes no data; the range reads back as zeros.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

void send(TForm1& form, Drain& drain, const char* name, const QString& path, qint64 size)
{
    form.chooseFile = [&](const FileDialogDefinition&) { return path; };
    // The drain's count is cumulative, so this send's share is the difference from here.
    const qint64 before = drain.bytes;
    const long residentBefore = statusKilobytes("VmRSS:");
    resetPeakResident();
    EventProbe probe;
    probe.start();
    QElapsedTimer since;
    since.start();
    form.ui->buttonSend->click();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        // Both conditions are needed: the window may be done with the file while its last bytes
        // are still on their way to the drain.
        if (!form.sendFile && drain.bytes - before >= size)
            loop.quit();
    });
    check.start(2);
    loop.exec();
    const double seconds = since.nsecsElapsed() / 1e9;
    probe.finish();
    const auto [median, largest] = probe.figures();
    // Size is in MiB but the rate in decimal megabytes: 64 MiB in 2 s prints 33.6 MB/s. Memory
    // growth is the new peak less the resident size before the click.
    std::printf("%-28s %8.0f MiB %10.1f MB/s %12.1f MiB %10.2f ms %10.2f ms\n", name, size / double(kMiB),
                size / seconds / 1e6, (statusKilobytes("VmHWM:") - residentBefore) / 1024.0, median,
                largest);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    useOffscreenUnlessSet();
    const qint64 randomSize = mebibytesArgument(argc, argv, 1, kDefaultRandomMiB) * kMiB;
    const qint64 sparseSize = mebibytesArgument(argc, argv, 2, kDefaultSparseMiB) * kMiB;
    // Qt sees only the program's name, not the sizes. It keeps a reference to this variable, which
    // must outlive the application.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    BenchConnection connection(BenchConnection::Target::PseudoTerminal);
    TForm1 form;
    if (!connection.connect(form)) {
        std::fprintf(stderr, "could not connect to a pseudo-terminal\n");
        return 1;
    }
    form.ui->menuFilePage->trigger();
    QTemporaryDir directory;
    const QString randomPath = directory.filePath("random.bin");
    const QString sparsePath = directory.filePath("sparse.bin");
    if (!writeRandomFile(randomPath, randomSize) || !writeSparseFile(sparsePath, sparseSize)) {
        std::fprintf(stderr, "could not write the files to send in %s\n", qPrintable(directory.path()));
        return 1;
    }
    // Declared after the connection, so its thread has ended before the connection and its
    // descriptor go.
    Drain drain(connection.farEnd()->farEnd());
    std::printf("%-28s %12s %15s %16s %13s %13s\n", "file", "size", "rate", "peak RSS growth", "UI wait med",
                "UI wait max");
    send(form, drain, "random bytes", randomPath, randomSize);
    send(form, drain, "sparse file of zeros", sparsePath, sparseSize);
    return 0;
}
