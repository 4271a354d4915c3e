// SPDX-License-Identifier: MIT
// Floods the real window through a socat pseudo-terminal pair and the real driver library, as a
// user connected in terminal-only mode with "Use CR LF" on would see it. Prints the rate per
// payload with both views filled, the peak resident memory, how long an event posted to the UI
// thread waited during the floods, and how long a click on Disconnect took during a long flood.
#include "BenchPayloads.h"
#include "BenchPlatform.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "TerminalView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kDefaultMegabytes = 8;
qint64 bytesPerPayload = 0;
constexpr qint64 kDisconnectFlood = 100LL * 1024 * 1024;
constexpr int kPatternSize = 1 << 20;
constexpr std::chrono::milliseconds kProbeInterval{10};
constexpr std::chrono::milliseconds kDoneCheckInterval{2};

// Writes the pattern over and over until the total is sent, then a marker line the views will end
// with once everything before it has been rendered.
void flood(int fd, const QByteArray& pattern, qint64 total, const QByteArray& marker,
           const std::atomic<bool>& stop)
{
    qint64 sent = 0;
    while (sent < total && !stop) {
        const qint64 chunk = std::min<qint64>(pattern.size(), total - sent);
        qint64 offset = 0;
        while (offset < chunk && !stop) {
            const ssize_t put = ::write(fd, pattern.constData() + offset, size_t(chunk - offset));
            if (put < 0)
                return;
            offset += put;
        }
        sent += chunk;
    }
    if (!stop && ::write(fd, marker.constData(), size_t(marker.size())) < 0)
        std::fprintf(stderr, "marker not written\n");
}

// Posts an event to the UI thread every few milliseconds and records how long each waited.
class EventProbe {
public:
    void start()
    {
        thread.reset(QThread::create([this] {
            while (!stop) {
                QElapsedTimer posted;
                posted.start();
                QMetaObject::invokeMethod(
                    qApp,
                    [this, posted] {
                        std::lock_guard lock(mutex);
                        waits.push_back(posted.nsecsElapsed() / 1e6);
                    },
                    Qt::QueuedConnection);
                QThread::msleep(kProbeInterval.count());
            }
        }));
        thread->start();
    }

    void finish()
    {
        stop = true;
        thread->wait();
    }

    // Median and largest wait in milliseconds.
    std::pair<double, double> figures()
    {
        std::lock_guard lock(mutex);
        if (waits.empty())
            return {0, 0};
        std::sort(waits.begin(), waits.end());
        return {waits[waits.size() / 2], waits.back()};
    }

private:
    std::unique_ptr<QThread> thread;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<double> waits;
};

// Runs the event loop until the text view ends with the marker; returns the seconds from start.
double waitForMarker(TForm1& form, const QString& marker, const QElapsedTimer& since)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (form.ui->memoText->text().endsWith(marker))
            loop.quit();
    });
    check.start(kDoneCheckInterval);
    loop.exec();
    return since.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    useOffscreenUnlessSet();
    bytesPerPayload = payloadBytes(argc, argv, kDefaultMegabytes);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    QTemporaryDir links;
    const QString port = links.filePath("port");
    const QString farEnd = links.filePath("far");
    QProcess socat;
    socat.start("socat", {"pty,raw,echo=0,link=" + port, "pty,raw,echo=0,link=" + farEnd});
    QElapsedTimer waiting;
    waiting.start();
    while (!(QFileInfo::exists(port) && QFileInfo::exists(farEnd)) && waiting.elapsed() < 5000)
        QThread::msleep(10);
    if (!QFileInfo::exists(farEnd)) {
        std::fprintf(stderr, "socat did not make its pseudo-terminals\n");
        return 1;
    }
    // The driver library lists the port by the path it is given; its target is the tty itself.
    qputenv("ZUKQIO_PORTS", QFileInfo(port).symLinkTarget().toLocal8Bit());
    const int writer = ::open(QFile::encodeName(farEnd).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);

    TForm1 form;
    form.resize(772, 442);
    form.show();
    if (!form.ui->buttonCRLF->isChecked())
        form.ui->buttonCRLF->click();
    form.connectTypeTerminalClick();
    form.uartList.EnumerateDevices();
    QAction entry(form.DeviceCaption(form.uartList, 0));
    entry.setData(0);
    form.menuConnectPopupItemClick(&entry);
    if (!form.uartTerminal.IsOpen() || writer < 0) {
        std::fprintf(stderr, "could not connect to %s\n", qgetenv("ZUKQIO_PORTS").constData());
        return 1;
    }

    const std::vector<Payload> payloads = benchPayloads(kPatternSize);
    std::printf("%-36s %10s %14s\n", "payload", "MB/s", "peak RSS (MB)");
    EventProbe probe;
    probe.start();
    int round = 0;
    for (const Payload& payload : payloads) {
        const QByteArray marker = "\r\nend of flood " + QByteArray::number(++round);
        std::atomic<bool> stop{false};
        QElapsedTimer since;
        since.start();
        std::unique_ptr<QThread> writerThread(
            QThread::create([&] { flood(writer, payload.pattern, bytesPerPayload, marker, stop); }));
        writerThread->start();
        const double seconds = waitForMarker(form, QString::fromLatin1(marker.mid(2)), since);
        writerThread->wait();
        std::printf("%-36s %10.1f %14.1f\n", payload.name, bytesPerPayload / seconds / 1e6,
                    peakResidentKilobytes() / 1024.0);
        std::fflush(stdout);
    }
    probe.finish();
    const auto [median, largest] = probe.figures();
    std::printf("event posted to the UI thread during the floods: median %.2f ms, largest %.2f ms\n", median,
                largest);

    // A click on Disconnect a second into a long flood, handled as the user's click would be.
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> writerThread(
        QThread::create([&] { flood(writer, payloads[0].pattern, kDisconnectFlood, QByteArray(), stop); }));
    writerThread->start();
    double clickMilliseconds = -1;
    QTimer::singleShot(1000, [&] {
        QElapsedTimer posted;
        posted.start();
        QMetaObject::invokeMethod(
            form.ui->buttonDisconnect,
            [&, posted] {
                form.ui->buttonDisconnect->click();
                clickMilliseconds = posted.nsecsElapsed() / 1e6;
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    });
    QApplication::exec();
    std::printf("Disconnect during a 100 MB flood: handled %.2f ms after the click, channel %s\n",
                clickMilliseconds, form.uartTerminal.IsOpen() ? "still open" : "closed");
    // The writer may be blocked on a full pseudo-terminal: socat going away releases it.
    stop = true;
    socat.terminate();
    socat.waitForFinished();
    writerThread->wait();
    ::close(writer);
    std::printf("peak RSS %.1f MB\n", peakResidentKilobytes() / 1024.0);
    return 0;
}
