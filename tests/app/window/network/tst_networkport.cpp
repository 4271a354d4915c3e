// SPDX-License-Identifier: MIT
#include "AddedPortConnect.h"
#include "DescriptorIo.h"
#include "FileDescriptor.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "LoopbackPorts.h"
#include "QuarnApplication.h"
#include "Ser2netServer.h"
#include "SpawnedProcess.h"
#include "TerminalView.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

// The window on network ports, as a user reaches them: named in "Add Port...", connected through
// the application menu's "Connect UART" list.
namespace {

// Every byte value once, 0xFF (the telnet escape) included, twice over so that a doubled escape
// next to a real one shows.
QByteArray allBytes()
{
    QByteArray bytes;
    // The counters are int because an eight-bit one could never reach 256 and the inner loop would
    // not end. The result is 512 bytes, with 0xFF at positions 255 and 511.
    for (int round = 0; round < 2; ++round) {
        for (int value = 0; value < 256; ++value)
            bytes.append(char(value));
    }
    return bytes;
}

// The hex view's text for bytes, rows joined.
QString hexOf(const QByteArray& bytes)
{
    QString hex;
    // Two lowercase digits, zero-padded, and a blank after each byte, the last one included: 0x0A
    // gives "0a ". The quint8 cast keeps bytes from 0x80 up from turning negative where char is
    // signed.
    for (char byte : bytes)
        hex += QStringLiteral("%1 ").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    return hex;
}

// Longer than any event takes to handle, far shorter than the network's waits (an answer 1 s,
// an open 3 s): a wait for the network on the UI thread shows.
constexpr qint64 kLongestEventGap = 500;

// The longest the event loop went without handling a 10 ms timer, from its making to now.
class EventGap {
public:
    EventGap()
    {
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [this] { note(); });
        clock.start();
        ticker.start(10);
    }
    qint64 longest()
    {
        note();
        return longest_;
    }

private:
    void note()
    {
        const qint64 now = clock.elapsed();
        longest_ = std::max(longest_, now - last);
        last = now;
    }

    QTimer ticker;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest_ = 0;
};

// A telnet server on 127.0.0.1 serving each connection it takes on a thread of its own. Silent says
// nothing at all; ComPort takes the COM-PORT-OPTION, answers the opening and the first `answered`
// COM-PORT commands with the value asked, and none after; Busy says what ser2net says of a port
// another client holds, and hangs up.
class ScriptedServer {
public:
    enum class Script { Silent, ComPort, Busy };

    ScriptedServer(Script script, int answered, uint16_t port = 0)
        : script_(script), answered_(answered), listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const int on = 1;
        ::setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = loopbackAddress(port);
        socklen_t size = sizeof address;
        if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_.get(), 4) != 0 ||
            ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    uint16_t port() const { return port_; }
    QString url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(port_); }
    // The COM-PORT commands heard, each as its command byte and value.
    QList<QByteArray> commands() const
    {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    int connections() const { return connections_.load(); }

private:
    struct Peer {
        FileDescriptor socket;
        QByteArray pending;
    };

    void run()
    {
        std::vector<Peer> peers;
        while (!stop_) {
            std::vector<pollfd> events{{listener_.get(), POLLIN, 0}};
            for (const Peer& peer : peers)
                events.push_back({peer.socket.get(), POLLIN, 0});
            if (::poll(events.data(), events.size(), 10) <= 0)
                continue;
            // A peer accepted now was not polled: its turn comes in the next round.
            const std::size_t polled = peers.size();
            if (events[0].revents & POLLIN) {
                Peer peer{FileDescriptor(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC)), {}};
                if (script_ == Script::ComPort)
                    sendAll(peer.socket.get(), QByteArray("\xff\xfd\x2c", 3));
                if (script_ == Script::Busy)
                    sendAll(peer.socket.get(), "Port already in use\r\n");
                else
                    peers.push_back(std::move(peer));
            }
            for (std::size_t i = polled; i-- > 0;) {
                if (!(events[i + 1].revents & (POLLIN | POLLHUP)))
                    continue;
                char chunk[4096];
                const ssize_t got = ::read(peers[i].socket.get(), chunk, sizeof chunk);
                if (got <= 0)
                    peers.erase(peers.begin() + std::ptrdiff_t(i));
                else if (script_ == Script::ComPort)
                    answer(peers[i], QByteArray(chunk, int(got)));
            }
            connections_ = int(peers.size());
        }
    }

    // The values asked here hold no 0xFF, so no escapes need undoing.
    void answer(Peer& peer, const QByteArray& bytes)
    {
        static const QByteArray kDoTimingMark("\xff\xfd\x06", 3);
        static const QByteArray kComPortStart("\xff\xfa\x2c", 3);
        static const QByteArray kEnd("\xff\xf0", 2);
        peer.pending += bytes;
        for (;;) {
            const qsizetype mark = peer.pending.indexOf(kDoTimingMark);
            const qsizetype start = peer.pending.indexOf(kComPortStart);
            const qsizetype end = start < 0 ? -1 : peer.pending.indexOf(kEnd, start);
            if (mark >= 0 && (start < 0 || mark < start)) {
                sendAll(peer.socket.get(), QByteArray("\xff\xfc\x06", 3));
                peer.pending.remove(0, mark + kDoTimingMark.size());
                continue;
            }
            if (end < 0)
                return;
            const QByteArray command = peer.pending.mid(start + 3, end - start - 3);
            peer.pending.remove(0, end + kEnd.size());
            std::lock_guard lock(mutex_);
            commands_.append(command);
            if (commands_.size() <= answered_ && !command.isEmpty())
                sendAll(peer.socket.get(), kComPortStart + char(command[0] + 100) + command.mid(1) + kEnd);
        }
    }

    const Script script_;
    const int answered_;
    FileDescriptor listener_;
    uint16_t port_ = 0;
    mutable std::mutex mutex_;
    QList<QByteArray> commands_; // under mutex_
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

class TestNetworkPort : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void allBytesBothWays();
    void settingsReachTheFarPort();
    void lossNoticedAndReconnectedWhenBack();
    void rawSocketBothWays();
    void openFailureSaysWhy_data();
    void openFailureSaysWhy();
    void aServerThatSaysNothing();
    void aServerThatNeverAnswersIsCancelled();
    void aSettingChangedWhileConnected();
    void reconnectToASilentServer();

private:
    FormquarnUi& ui() { return *form->ui; }
    // Adds name and connects to it from "Connect UART"; false when it is not listed.
    bool connectTo(const QString& name);
    // Sends bytes from the window and from the far end, and checks each side got them whole.
    void verifyBothWays(const std::function<bool(const QByteArray&)>& farSend,
                        const std::function<QByteArray()>& farReceive);
    // Row breaks are removed so the text compares with hexOf() however the view wraps its rows.
    QString hexShown() const { return form->ui->memoHex->text().remove(QLatin1Char('\n')); }

    std::unique_ptr<TForm1> form;
};

void TestNetworkPort::init()
{
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestNetworkPort::cleanup()
{
    form->close();
    form.reset();
}

bool TestNetworkPort::connectTo(const QString& name)
{
    return connectAddedPort(*form, name);
}

// The whole hex view is compared, so nothing may have been received in this window before the
// call. A failed check returns from this helper alone; the calling test runs on to its own
// clean-up.
void TestNetworkPort::verifyBothWays(const std::function<bool(const QByteArray&)>& farSend,
                                     const std::function<QByteArray()>& farReceive)
{
    const QByteArray bytes = allBytes();
    QVERIFY(farSend(bytes));
    QTRY_COMPARE(hexShown(), hexOf(bytes));
    form->SendBytes(bytes);
    QByteArray got;
    // The macro evaluates its expression repeatedly, and each round appends what has arrived
    // since. Waiting for >= lets surplus bytes end the wait, so the comparison below reports them
    // instead of a timeout.
    QTRY_VERIFY((got += farReceive()).size() >= bytes.size());
    QCOMPARE(got, bytes);
}

void TestNetworkPort::allBytesBothWays()
{
    Ser2netServer server;
    QVERIFY(server.isValid());
    QVERIFY(connectTo(QString::fromLatin1(server.url())));
    // Opened and set off the UI thread, the connect completes a moment later.
    QTRY_VERIFY(form->uartTerminal.IsOpen());
    verifyBothWays([&](const QByteArray& bytes) { return server.send(bytes); },
                   [&] { return server.receive(std::chrono::milliseconds(50)); });
}

void TestNetworkPort::settingsReachTheFarPort()
{
    Ser2netServer server;
    QVERIFY(server.isValid());
    ui().cbUartFlowControl->setCurrentIndex(ui().cbUartFlowControl->findText(QStringLiteral("None")));
    QVERIFY(connectTo(QString::fromLatin1(server.url())));
    // Opened and set off the UI thread, the connect completes a moment later.
    QTRY_VERIFY(form->uartTerminal.IsOpen());
    QTRY_COMPARE(server.servedLine().speed, 9600u);
    QVERIFY(!(server.servedLine().controlFlags & CRTSCTS));

    ui().cbUartBaud->setEditText(QStringLiteral("57600"));
    ui().cbUartStopBits->setCurrentIndex(ui().cbUartStopBits->findText(QStringLiteral("2")));
    ui().cbUartFlowControl->setCurrentIndex(ui().cbUartFlowControl->findText(QStringLiteral("CTS/RTS")));
    QTRY_COMPARE(server.servedLine().speed, 57600u);
    QTRY_VERIFY(server.servedLine().controlFlags & CSTOPB);
    QTRY_VERIFY(server.servedLine().controlFlags & CRTSCTS);
}

void TestNetworkPort::lossNoticedAndReconnectedWhenBack()
{
    Ser2netServer server;
    QVERIFY(server.isValid());
    ui().connectTypeReconnect->trigger();
    const QString url = QString::fromLatin1(server.url());
    QVERIFY(connectTo(url));
    // Opened and set off the UI thread, the connect completes a moment later.
    QTRY_VERIFY(form->uartTerminal.IsOpen());

    server.stop();
    // The receive worker's next read fails, at most one idle wait after the loss.
    QTRY_VERIFY_WITH_TIMEOUT(!form->uartTerminal.IsOpen(), 100);
    QTRY_VERIFY(ui().timerReconnect->isActive());
    QVERIFY(!ui().buttonConnect->isHidden());
    QVERIFY(ui().statusPanels[1]->text().startsWith(QStringLiteral("waiting for %1 (").arg(url)));

    server.start();
    QTRY_VERIFY_WITH_TIMEOUT(form->uartTerminal.IsOpen(), 5000);
    QTRY_VERIFY(ui().buttonConnect->isHidden());
    verifyBothWays([&](const QByteArray& bytes) { return server.send(bytes); },
                   [&] { return server.receive(std::chrono::milliseconds(50)); });
}

void TestNetworkPort::rawSocketBothWays()
{
    const quint16 port = freeLoopbackPort();
    QTemporaryDir folder;
    const QString farEnd = folder.filePath(QStringLiteral("far"));
    // The pseudo-terminal first, so socat listens only once the far end is there.
    // Spawned, not forked: a fork of this many-threaded process is what ThreadSanitizer refuses.
    SpawnedProcess socat;
    QVERIFY(socat.start({"socat", "pty,raw,echo=0,link=" + farEnd.toStdString(),
                         "tcp-listen:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr"}));
    QTRY_VERIFY(QFile::exists(farEnd) && isListening(port));
    const int far =
        ::open(QFile::encodeName(farEnd).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(far >= 0);
    QVERIFY(connectTo(QStringLiteral("socket://127.0.0.1:%1").arg(port)));
    // Opened and set off the UI thread, the connect completes a moment later.
    QTRY_VERIFY(form->uartTerminal.IsOpen());
    verifyBothWays(
        [&](const QByteArray& bytes) {
            return ::write(far, bytes.constData(), bytes.size()) == bytes.size();
        },
        [&] {
            char chunk[4096];
            pollfd event{far, POLLIN, 0};
            const ssize_t got = poll(&event, 1, 50) > 0 ? ::read(far, chunk, sizeof chunk) : 0;
            return QByteArray(chunk, int(std::max<ssize_t>(got, 0)));
        });
    ::close(far);
    socat.stop();
}

void TestNetworkPort::openFailureSaysWhy_data()
{
    QTest::addColumn<QString>("scheme");
    // free: nothing listens; full: a listener whose queue is full drops the handshake; busy: the
    // server serves another client.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("reason");
    QTest::newRow("rfc2217, refused") << "rfc2217"
                                      << "free"
                                      << "connection refused";
    QTest::newRow("socket, refused") << "socket"
                                     << "free"
                                     << "connection refused";
    QTest::newRow("socket, no answer") << "socket"
                                       << "full"
                                       << "no answer";
    QTest::newRow("rfc2217, busy") << "rfc2217"
                                   << "busy"
                                   << "port busy: Port already in use";
}

void TestNetworkPort::openFailureSaysWhy()
{
    QFETCH(QString, scheme);
    QFETCH(QString, server);
    QFETCH(QString, reason);
    const ScriptedServer busy(ScriptedServer::Script::Busy, 0);
    const FileDescriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const FileDescriptor filler(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    uint16_t port = freeLoopbackPort();
    if (server == QLatin1String("busy")) {
        port = busy.port();
    } else if (server == QLatin1String("full")) {
        sockaddr_in address = loopbackAddress(0);
        socklen_t size = sizeof address;
        QCOMPARE(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener.get(), 0), 0);
        QCOMPARE(::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
        port = ntohs(address.sin_port);
        // The queue's one place is taken.
        address = loopbackAddress(port);
        QCOMPARE(::connect(filler.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    const QString url = QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port);
    QElapsedTimer connecting;
    connecting.start();
    QVERIFY(connectTo(url));
    QTRY_VERIFY_WITH_TIMEOUT(!ui().buttonConnect->isHidden(), 5000);
    QVERIFY(connecting.elapsed() < 4000);
    QVERIFY(!form->uartTerminal.IsOpen());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(ui().statusPanels[1]->text(), QStringLiteral("cannot open %1: %2").arg(url, reason));
}

// The open waits its whole 3 s for a server that never tells about the COM-PORT-OPTION, then serves
// it as a plain port; the window goes on meanwhile.
void TestNetworkPort::aServerThatSaysNothing()
{
    const ScriptedServer server(ScriptedServer::Script::Silent, 0);
    EventGap gap;
    QVERIFY(connectTo(server.url()));
    QVERIFY(!form->uartTerminal.IsOpen());
    QCOMPARE(ui().statusPanels[1]->text(), QStringLiteral("connecting to ") + server.url());
    QVERIFY(ui().buttonConnect->isHidden() && !ui().buttonDisconnect->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(form->uartTerminal.IsOpen(), 6000);
    QVERIFY(!ui().statusPanels[1]->text().startsWith(QStringLiteral("connecting")));
    const qint64 longest = gap.longest();
    qInfo("longest event gap, connect to a server that says nothing: %lld ms", longest);
    QVERIFY2(longest < kLongestEventGap, QByteArray::number(longest));
}

// The port opens at once and each setting then waits for an answer that never comes, off the UI
// thread; Disconnect gives up at once, and what the open still holds is closed on its own thread.
void TestNetworkPort::aServerThatNeverAnswersIsCancelled()
{
    const ScriptedServer server(ScriptedServer::Script::ComPort, 0);
    EventGap gap;
    QVERIFY(connectTo(server.url()));
    QTRY_VERIFY(!server.commands().isEmpty());
    QTest::qWait(1500);
    QVERIFY(!form->uartTerminal.IsOpen());
    QCOMPARE(ui().statusPanels[1]->text(), QStringLiteral("connecting to ") + server.url());
    QCOMPARE(server.connections(), 1);

    ui().buttonDisconnect->click();
    QVERIFY(!ui().buttonConnect->isHidden());
    QCOMPARE(ui().statusPanels[1]->text(), QStringLiteral("disconnected"));
    QTRY_COMPARE_WITH_TIMEOUT(server.connections(), 0, 5000);
    QVERIFY(!form->uartTerminal.IsOpen());
    QCOMPARE(ui().statusPanels[1]->text(), QStringLiteral("disconnected"));
    const qint64 longest = gap.longest();
    qInfo("longest event gap, connect to a server that never answers a setting, cancelled: %lld ms",
          longest);
    QVERIFY2(longest < kLongestEventGap, QByteArray::number(longest));
}

// The server answers the connect's settings, then no more: a setting changed afterwards still
// goes out, and neither it nor the disconnect holds up the window.
void TestNetworkPort::aSettingChangedWhileConnected()
{
    // Rate, flow, data size, parity, stop size, RTS, DTR.
    constexpr int kConnectCommands = 7;
    const ScriptedServer server(ScriptedServer::Script::ComPort, kConnectCommands);
    QVERIFY(connectTo(server.url()));
    QTRY_VERIFY(form->uartTerminal.IsOpen());
    QCOMPARE(server.commands().size(), kConnectCommands);

    EventGap gap;
    ui().cbUartBaud->setEditText(QStringLiteral("57600"));
    ui().buttonAssertDTR->click();
    QTRY_COMPARE(server.commands().size(), kConnectCommands + 1);
    QCOMPARE(server.commands().back(), QByteArray("\x01\x00\x00\xe1\x00", 5));
    // The rate waits its second for no answer; the DTR goes after it.
    QTRY_COMPARE_WITH_TIMEOUT(server.commands().size(), kConnectCommands + 2, 3000);
    QCOMPARE(server.commands().back().at(0), '\x05');
    ui().buttonAssertRTS->click();
    QTRY_COMPARE(server.commands().size(), kConnectCommands + 3);
    ui().buttonDisconnect->click();
    QVERIFY(!form->uartTerminal.IsOpen());
    const qint64 longest = gap.longest();
    qInfo("longest event gap, settings and disconnect on a server that stopped answering: %lld ms", longest);
    QVERIFY2(longest < kLongestEventGap, QByteArray::number(longest));
}

// The server goes, and another takes its port that takes connections but answers no setting: the
// reconnect's looks open it and wait off the UI thread.
void TestNetworkPort::reconnectToASilentServer()
{
    auto server = std::make_unique<ScriptedServer>(ScriptedServer::Script::ComPort, 1000);
    const uint16_t port = server->port();
    const QString url = server->url();
    ui().connectTypeReconnect->trigger();
    QVERIFY(connectTo(url));
    QTRY_VERIFY(form->uartTerminal.IsOpen());
    server.reset();
    QTRY_VERIFY(ui().timerReconnect->isActive());

    const ScriptedServer silent(ScriptedServer::Script::ComPort, 0, port);
    EventGap gap;
    QTRY_VERIFY(!silent.commands().isEmpty());
    QTest::qWait(3000);
    QVERIFY(!form->uartTerminal.IsOpen());
    QVERIFY(ui().statusPanels[1]->text().startsWith(QStringLiteral("waiting for %1 (").arg(url)));
    const qint64 longest = gap.longest();
    qInfo("longest event gap, reconnect to a server that never answers a setting: %lld ms", longest);
    QVERIFY2(longest < kLongestEventGap, QByteArray::number(longest));
}

WINDOW_TEST_MAIN(QuarnApplication, TestNetworkPort)
#include "tst_networkport.moc"
