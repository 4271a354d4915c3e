// SPDX-License-Identifier: MIT
// Floods the real window through a pseudo-terminal while its connection is shared:
//   share_bench [megabytes per flood] [rounds]
// Text lines (128 MB by default) go in unshared, then shared on a unix socket with two clients
// reading at once, then with a third client that connects and never reads. Prints the rate into
// the window and into each reading client, the median over the rounds (5 by default), and whether
// the client that never read was dropped.
#include "BenchPayloads.h"
#include "BenchWindow.h"
#include "FileDescriptor.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "ShareSession.h"
#include "TerminalView.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kDefaultMegabytes = 128;
constexpr int kDefaultRounds = 5;
constexpr int kPatternSize = 1 << 20;
constexpr std::chrono::milliseconds kDoneCheckInterval{2};
// Upper limit for each wait, so a flood that stalls ends the wait instead of hanging the run.
constexpr std::chrono::seconds kGiveUp{120};

using Clock = std::chrono::steady_clock;

// Hands back an empty descriptor when the connection is refused, so callers get no error text.
FileDescriptor connectTo(const QByteArray& path, bool smallBuffer)
{
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (smallBuffer) {
        const int size = 4096;
        ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most 107 bytes are copied into the zeroed address, which leaves a terminating zero in
    // Linux's 108-byte sun_path.
    std::memcpy(address.sun_path, path.constData(), std::min<std::size_t>(path.size(), 107));
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        socket.reset();
    return socket;
}

// A share client on a thread of its own that reads until it has the given count of bytes.
class ReadingClient {
public:
    // The thread starts inside the initializer list and uses the other members at once. It relies
    // on them being declared before it, since members are initialised in declaration order.
    ReadingClient(const QByteArray& path, qint64 wanted, Clock::time_point start)
        : socket(connectTo(path, false)), thread([this, wanted, start] { run(wanted, start); })
    {
    }
    ~ReadingClient()
    {
        // Ends a read still waiting.
        ::shutdown(socket.get(), SHUT_RDWR);
        // A std::thread destroyed while still joinable ends the program, and run() uses this
        // object's members until it returns.
        thread.join();
    }
    bool isConnected() const { return bool(socket); }
    // Seconds from the start to the last byte wanted, or -1 while it has not come.
    double seconds() const { return finished.load(); }

private:
    void run(qint64 wanted, Clock::time_point start)
    {
        std::vector<char> buffer(256 * 1024);
        qint64 got = 0;
        while (got < wanted) {
            const ssize_t read = ::recv(socket.get(), buffer.data(), buffer.size(), 0);
            // An end of stream or an error leaves finished at -1, which the caller records as a
            // rate of 0.
            if (read <= 0)
                return;
            got += read;
        }
        finished = std::chrono::duration<double>(Clock::now() - start).count();
    }

    FileDescriptor socket;
    // Atomic because the reading thread writes it while the UI thread polls it through seconds().
    std::atomic<double> finished{-1};
    // Must stay the last member, so that the socket and finished exist before run() starts.
    std::thread thread;
};

// Keeps the window receiving and painting while it polls done() on the calling thread. It returns
// when done() holds or after kGiveUp, and does not tell the caller which.
void runEventLoopUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(kGiveUp, &loop, &QEventLoop::quit);
    check.start(kDoneCheckInterval);
    loop.exec();
}

// Takes its own copy to sort. An even count gives the upper of the two middle values: 1, 2, 3, 4
// gives index 2, so 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Results of one kind of flood gathered over the rounds: one window rate per flood, one client
// rate per reader, and a running total of sleepers still connected.
struct Figures {
    std::vector<double> window;
    std::vector<double> clients;
    int sleepersLeft = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    const qint64 floodBytes = payloadBytes(argc, argv, kDefaultMegabytes);
    // Text that is not a number converts to 0 and so becomes one round.
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : kDefaultRounds;
    BenchWindow bench(BenchConnection::Target::PseudoTerminal, argv);
    TForm1& form = bench.form();
    if (!bench.connect()) {
        std::fprintf(stderr, "could not connect to a pseudo-terminal\n");
        return 1;
    }
    QTemporaryDir folder;
    const QString socketPath = folder.filePath(QStringLiteral("bench.sock"));
    const QByteArray pattern = benchPayloads(kPatternSize).front().pattern;

    int round = 0;
    // One flood with readers clients reading and sleepers connected that never read.
    const auto flood = [&](int readers, int sleepers, Figures& figures) {
        // The number rises with every flood, so the marker left in the view by the previous flood
        // cannot end the wait for this one.
        const QByteArray marker = "\r\nend of flood " + QByteArray::number(++round);
        // Readers count the marker too, so they finish only after the whole flood and its last
        // line.
        const qint64 wanted = floodBytes + marker.size();
        std::vector<FileDescriptor> asleep;
        for (int i = 0; i < sleepers; ++i)
            asleep.push_back(connectTo(QFile::encodeName(socketPath), true));
        const Clock::time_point start = Clock::now();
        std::vector<std::unique_ptr<ReadingClient>> clients;
        for (int i = 0; i < readers; ++i)
            clients.push_back(std::make_unique<ReadingClient>(QFile::encodeName(socketPath), wanted, start));
        // Writing starts only once the share counts every client, because a reader that missed
        // early bytes might never reach its wanted count. Unshared, the count is already 0 and the
        // first check passes.
        runEventLoopUntil([&] { return form.share->clientCount() == readers + sleepers; });
        std::thread writer([&] {
            // The last piece is cut to fit: a 1 MiB pattern and a 2.5 MiB flood make two full
            // sends and one of half a MiB.
            for (qint64 sent = 0; sent < floodBytes; sent += pattern.size())
                bench.farEnd()->send(pattern.first(std::min<qint64>(pattern.size(), floodBytes - sent)));
            bench.farEnd()->send(marker);
        });
        // Skips the line break, leaving for example "end of flood 1" as the text the view must end
        // with.
        const QString shown = QString::fromLatin1(marker.mid(2));
        runEventLoopUntil([&] { return form.ui->memoText->text().endsWith(shown); });
        // Taken before waiting for the clients, so slower readers do not lower the window's
        // figure. Rates use decimal megabytes: 134,217,728 bytes in 2 s is 67.1 MB/s.
        figures.window.push_back(floodBytes / std::chrono::duration<double>(Clock::now() - start).count() /
                                 1e6);
        writer.join();
        runEventLoopUntil([&] {
            return std::all_of(clients.begin(), clients.end(),
                               [](const auto& c) { return c->seconds() >= 0; });
        });
        for (const auto& client : clients)
            figures.clients.push_back(client->seconds() > 0 ? floodBytes / client->seconds() / 1e6 : 0);
        // Has to run while the readers are still connected. With two readers and one sleeper, a
        // count of 3 adds 1, and a count of 2 adds 0.
        figures.sleepersLeft += form.share->clientCount() - readers;
        clients.clear();
        asleep.clear();
        // Waits for the share to notice the departures, so the next flood's client count starts
        // from zero.
        runEventLoopUntil([&] { return form.share->clientCount() == 0; });
    };

    Figures unshared;
    Figures shared;
    Figures withSleeper;
    // Each round runs all three kinds of flood in turn, so a slow drift of the machine's speed
    // touches them alike. Stopping the share at the end makes the next round's first flood
    // unshared again.
    for (int i = 0; i < rounds; ++i) {
        flood(0, 0, unshared);
        if (!form.share->start(QStringLiteral("unix:") + socketPath)) {
            std::fprintf(stderr, "%s\n", qPrintable(form.share->errorString()));
            return 1;
        }
        flood(2, 0, shared);
        flood(2, 1, withSleeper);
        form.share->stop();
    }
    std::printf("text lines, %lld MB per flood through a pseudo-terminal, median of %d rounds\n",
                floodBytes / (1024 * 1024), rounds);
    std::printf("%-44s %14s %14s\n", "", "window MB/s", "client MB/s");
    std::printf("%-44s %14.1f %14s\n", "unshared", median(unshared.window), "-");
    // Two readers over five rounds give ten client rates, of which median() picks the sixth
    // smallest.
    std::printf("%-44s %14.1f %14.1f\n", "shared, two clients reading", median(shared.window),
                median(shared.clients));
    std::printf("%-44s %14.1f %14.1f\n", "shared, two reading and one never reading",
                median(withSleeper.window), median(withSleeper.clients));
    std::printf("window while shared to two clients: %.0f%% of unshared\n",
                100 * median(shared.window) / median(unshared.window));
    // Each round has one sleeper, so the number of rounds is also the number of sleepers.
    std::printf("clients that never read still connected after their flood: %d of %d\n",
                withSleeper.sleepersLeft, rounds);
    return 0;
}
