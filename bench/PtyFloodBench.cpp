// SPDX-License-Identifier: MIT
// Floods the real window through a socat pseudo-terminal pair and the real driver library, as a
// user connected in terminal-only mode with "Use CR LF" on would see it:
//   pty_flood_bench [megabytes per payload] [pty|ser2net] [stamps]
// pty: the window opens one end of the pair as a tty; ser2net: ser2net serves that end on the
// loopback address and the window reaches it over RFC 2217; stamps: "Time Stamps" on. Prints the rate per
// payload with the text, the hex and then the console page on top (both views filled each time), without
// and with the session log written, the peak resident memory, how long an event posted to the UI thread
// waited during the floods, and how long a click on Disconnect took during a long flood.
#include "BenchConnection.h"
#include "BenchPayloads.h"
#include "BenchPlatform.h"
#include "ConsolePage.h"
#include "ConsoleView.h"
#include "EventProbe.h"
#include "FileDialogDefinition.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "Ser2netServer.h"
#include "TerminalView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kDefaultMegabytes = 8;
qint64 bytesPerPayload = 0;
constexpr qint64 kDisconnectFlood = 100LL * 1024 * 1024;
constexpr int kPatternSize = 1 << 20;
constexpr std::chrono::milliseconds kDoneCheckInterval{2};

// Takes bytes into the far end; false when they could not all go.
using FarEnd = std::function<bool(const QByteArray& bytes, const std::atomic<bool>& stop)>;

// Writes the pattern over and over until the total is sent, then a marker line the views will end
// with once everything before it has been rendered.
void flood(const FarEnd& farEnd, const QByteArray& pattern, qint64 total, const QByteArray& marker,
           const std::atomic<bool>& stop)
{
    qint64 sent = 0;
    while (sent < total && !stop) {
        const qint64 chunk = std::min<qint64>(pattern.size(), total - sent);
        if (!farEnd(pattern.first(chunk), stop))
            return;
        sent += chunk;
    }
    if (!stop && !marker.isEmpty() && !farEnd(marker, stop))
        std::fprintf(stderr, "marker not written\n");
}

// Everything into fd, blocking, unless stop is set meanwhile.
bool writeAll(int fd, const QByteArray& bytes, const std::atomic<bool>& stop)
{
    qint64 offset = 0;
    while (offset < bytes.size() && !stop) {
        const ssize_t put = ::write(fd, bytes.constData() + offset, size_t(bytes.size() - offset));
        if (put < 0)
            return false;
        offset += put;
    }
    return offset == bytes.size();
}

// Whether the console page is on and its cursor's row reads the marker.
bool consoleShows(const TForm1& form, const QString& marker)
{
    const ConsoleView* view = form.console->consoleView();
    if (!view)
        return true;
    const ConsoleParser::Access screen = view->screen();
    return screen->rowText(screen->scrollbackRows() + screen->cursor().row) == marker;
}

// Runs the event loop until the text view ends with the marker, and the console shows it too;
// returns the seconds from start.
double waitForMarker(TForm1& form, const QString& marker, const QElapsedTimer& since)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (form.ui->memoText->text().endsWith(marker) && consoleShows(form, marker))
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
    const bool throughSer2net = argc > 2 && QByteArray(argv[2]) == "ser2net";
    const bool timeStamps = argc > 3 && QByteArray(argv[3]) == "stamps";
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    // The port is named before the window lists it.
    QTemporaryDir links;
    QProcess socat;
    int writer = -1;
    std::unique_ptr<Ser2netServer> server;
    FarEnd farEnd;
    if (throughSer2net) {
        server = std::make_unique<Ser2netServer>();
        if (!server->isValid()) {
            std::fprintf(stderr, "ser2net did not come up\n");
            return 1;
        }
        qputenv("ZUKQIO_PORTS", server->url());
        // Once nobody reads the served end, a send gives up after a second's stall.
        farEnd = [&server](const QByteArray& bytes, const std::atomic<bool>&) {
            return server->send(bytes);
        };
    } else {
        const QString port = links.filePath("port");
        const QString far = links.filePath("far");
        socat.start("socat", {"pty,raw,echo=0,link=" + port, "pty,raw,echo=0,link=" + far});
        QElapsedTimer waiting;
        waiting.start();
        while (!(QFileInfo::exists(port) && QFileInfo::exists(far)) && waiting.elapsed() < 5000)
            QThread::msleep(10);
        if (!QFileInfo::exists(far)) {
            std::fprintf(stderr, "socat did not make its pseudo-terminals\n");
            return 1;
        }
        // The driver library lists the port by the path it is given; its target is the tty itself.
        qputenv("ZUKQIO_PORTS", QFileInfo(port).symLinkTarget().toLocal8Bit());
        writer = ::open(QFile::encodeName(far).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (writer < 0) {
            std::fprintf(stderr, "cannot write to %s\n", qPrintable(far));
            return 1;
        }
        farEnd = [writer](const QByteArray& bytes, const std::atomic<bool>& stop) {
            return writeAll(writer, bytes, stop);
        };
    }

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
    if (!BenchConnection::awaitOpen(form)) {
        std::fprintf(stderr, "could not connect to %s\n", qgetenv("ZUKQIO_PORTS").constData());
        return 1;
    }

    const std::vector<Payload> payloads = benchPayloads(kPatternSize);
    std::printf("through %s%s\n",
                throughSer2net ? "ser2net (RFC 2217 on 127.0.0.1, 64 KiB buffers)" : "a pseudo-terminal",
                timeStamps ? ", \"Time Stamps\" on" : "");
    if (timeStamps)
        form.ui->buttonTimeStamps->click();
    // Each payload twice: as it is, then with the session log written on the File page.
    form.ui->menuFilePage->trigger();
    const QString logPath = links.filePath("flood.quarnlog");
    form.chooseFile = [&](const FileDialogDefinition&) { return logPath; };
    std::printf("%-36s %-7s %10s %14s %14s %10s\n", "payload", "shown", "MB/s", "MB/s with log",
                "peak RSS (MB)", "log (MB)");
    EventProbe probe;
    probe.start();
    int round = 0;
    const auto rate = [&](const Payload& payload) {
        if (form.ui->buttonAnsiColours->isChecked() != payload.ansiColours)
            form.ui->buttonAnsiColours->click();
        // Random bytes may leave the console inside a string or a character set: cancel, end the
        // string and reset before the marker.
        const QByteArray marker = (form.console->isShown() ? QByteArray("\x18\x1b\\\x1b"
                                                                        "c")
                                                           : QByteArray()) +
                                  "\r\nend of flood " + QByteArray::number(++round);
        std::atomic<bool> stop{false};
        QElapsedTimer since;
        since.start();
        std::unique_ptr<QThread> writerThread(
            QThread::create([&] { flood(farEnd, payload.pattern, bytesPerPayload, marker, stop); }));
        writerThread->start();
        const double seconds =
            waitForMarker(form, QString::fromLatin1(marker.mid(marker.indexOf("end of flood"))), since);
        writerThread->wait();
        return bytesPerPayload / seconds / 1e6;
    };
    // The shown view lays out and paints; the hidden one only keeps its lines. The console page
    // goes last, on top, with both views still filled.
    for (const char* page : {"text", "hex", "console"}) {
        if (page == std::string_view("console"))
            form.ShowConsolePage();
        else
            form.ui->tabPagerClient->setCurrentWidget(
                page == std::string_view("text") ? form.ui->tabPagerText : form.ui->tabPagerHex);
        for (const Payload& payload : payloads) {
            const double plain = rate(payload);
            form.ui->buttonLog->click();
            const double logged = rate(payload);
            form.ui->buttonLog->click();
            std::printf("%-36s %-7s %10.1f %14.1f %14.1f %10.1f\n", payload.name, page, plain, logged,
                        peakResidentKilobytes() / 1024.0, QFileInfo(logPath).size() / 1e6);
            std::fflush(stdout);
        }
    }
    probe.finish();
    const auto [median, largest] = probe.figures();
    std::printf("event posted to the UI thread during the floods: median %.2f ms, largest %.2f ms\n", median,
                largest);

    // A click on Disconnect a second into a long flood, handled as the user's click would be.
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> writerThread(
        QThread::create([&] { flood(farEnd, payloads[0].pattern, kDisconnectFlood, QByteArray(), stop); }));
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
    if (!throughSer2net) {
        socat.terminate();
        socat.waitForFinished();
    }
    writerThread->wait();
    if (writer >= 0)
        ::close(writer);
    std::printf("peak RSS %.1f MB\n", peakResidentKilobytes() / 1024.0);
    return 0;
}
