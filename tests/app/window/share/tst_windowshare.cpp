// SPDX-License-Identifier: MIT
#include "CommandLineOptions.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "PseudoTerminal.h"
#include "QuarnApplication.h"
#include "RealClient.h"
#include "TerminalView.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// Drives the real terminal window while it shares its serial connection over a Unix socket, with
// Python processes as the socket's clients. Bytes from a client pass through the window to the
// device, and the device's answers come back to both the terminal view and the client. init()
// gives each test a new window, while one temporary folder and one socket path serve the whole
// run, so cleanup() insists that the socket file is gone. Sockets, signals and devices act through
// the event loop, so results are mostly awaited with the QTRY macros rather than checked at once.
const QString kBoard = QStringLiteral("Quarn Board A");

// The README's pexpect example, the socket path's bytes in hex on argv[1].
const char kPexpectExample[] = R"(
import socket, sys
from pexpect import fdpexpect

sock = socket.socket(socket.AF_UNIX)
sock.connect(bytes.fromhex(sys.argv[1]))
board = fdpexpect.fdspawn(sock, timeout=5)
board.send(b'echo hello\r')
board.expect(b'hello\r\n')
board.send(b'status\r')
board.expect(rb'baud=(\d+)')
print('the board runs at', board.match.group(1).decode(), 'baud')
)";

// Sends bytes i % 251 as fast as the socket takes them, for 1.5 s or up to 32 MiB, and prints
// how many it took.
const char kFastSender[] = R"(
import socket, sys, time
sock = socket.socket(socket.AF_UNIX)
sock.connect(bytes.fromhex(sys.argv[1]))
sock.setblocking(False)
pattern = bytes(range(251)) * 300
sent, end = 0, time.monotonic() + 1.5
while time.monotonic() < end and sent < 32 << 20:
    try:
        sent += sock.send(pattern[sent % 251:sent % 251 + 65536])
    except BlockingIOError:
        time.sleep(0.001)
print(sent)
time.sleep(3600)
)";

// The board lists again after an unplug.
bool boardListed()
{
    // A new CUart each time counts the devices afresh. Exactly 4 is wanted, so a list that is only
    // partly back counts as not ready and init() asks again.
    CUart probe;
    return probe.EnumerateDevices() == 4;
}

} // namespace

// Qt Test runs initTestCase() once, and init() and cleanup() around each test function and around
// each row of its data.
class TestWindowShare : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sharesAcrossDisconnectAndReconnect();
    void addressToolTipIsPlainText();
    void signalsLetTheDeviceGoAndTakeItBack();
    void theReadmesPexpectExampleRuns();
    void aClientFasterThanTheDeviceWaitsForIt();
    void connectsByName_data();
    void connectsByName();
    void optionsActAfterTheSettingsFile();
    void keepsItsWidthWhenConnecting_data();
    void keepsItsWidthWhenConnecting();

private:
    // Needs a window: between form.reset() and the next make_unique this would dereference null.
    FormquarnUi& ui() { return *form->ui; }
    QString socketPath() const { return folder.filePath(QStringLiteral("share.sock")); }
    std::unique_ptr<RealClient> client() const
    {
        // The path travels as hex so that its bytes reach Python whatever the encoding: "/tmp"
        // becomes "2f746d70". Hex digits are ASCII, so fromLatin1() loses nothing.
        return RealClient::python(RealClient::kRelay,
                                  {QStringLiteral("unix"),
                                   QString::fromLatin1(QFile::encodeName(socketPath()).toHex()), QString()});
    }
    // The panel that tells why a connect by name failed, or which name is awaited.
    QString statusTerminal() { return ui().statusPanels[1]->text(); }
    // As --connect does.
    bool connectByName(const QString& name)
    {
        // The first entry stands for the program's name, as in argv.
        form->ActOnOptions(
            CommandLineOptions({QStringLiteral("QuarnTerm"), QStringLiteral("--connect"), name}));
        // Read straight after the call, so this counts on ActOnOptions() opening the device before
        // it returns.
        return form->uartTerminal.IsOpen() != 0;
    }

    // Declared before the window so that it is destroyed after it: the folder must outlive the
    // socket, log and settings files the window uses in it.
    QTemporaryDir folder;
    std::unique_ptr<TForm1> form;
};

void TestWindowShare::initTestCase()
{
    // Signals that get past the window must not end the test program.
    std::signal(SIGUSR1, SIG_IGN);
    // The default action of either signal would end the process, and this runs before init() makes
    // the first window.
    std::signal(SIGUSR2, SIG_IGN);
    // A failure here keeps Qt Test from running the tests, all of which would lack a place for
    // their files.
    QVERIFY(folder.isValid());
}

void TestWindowShare::init()
{
    // An earlier test may have unplugged the board, so allow it up to 10 s to list again before a
    // window is made.
    QTRY_VERIFY_WITH_TIMEOUT(boardListed(), 10000);
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestWindowShare::cleanup()
{
    form->close();
    form.reset();
    // Some tests end while still sharing, so this also checks that closing the window removes the
    // socket file. The next test binds the same path.
    QVERIFY(!QFile::exists(socketPath()));
}

// The address is the user's text: markup in it shows as characters.
void TestWindowShare::addressToolTipIsPlainText()
{
    // The file name may hold no slash, which would turn part of it into a folder, so the markup
    // has no closing tag.
    const QString address =
        QStringLiteral("unix:") + folder.filePath(QStringLiteral("<h1 style=color:red>big.sock"));
    // Answers in place of the user when the share button asks for an address.
    form->chooseShareAddress = [&] { return address; };
    ui().menuFilePage->trigger();
    ui().buttonShare->click();
    QVERIFY(ui().statusShare->isVisibleTo(form.get()));
    QTextDocument shown;
    // Read the tool tip as rich text, as Qt shows it. An address put in unescaped would lose its
    // tag here and come back without "<h1 style=color:red>".
    shown.setHtml(ui().statusShare->toolTip());
    QCOMPARE(shown.toPlainText(), address);
    ui().buttonShare->click();
}

// One client stays connected throughout, while the device under it is connected, disconnected,
// unplugged and plugged in again.
void TestWindowShare::sharesAcrossDisconnectAndReconnect()
{
    form->chooseShareAddress = [this] { return QStringLiteral("unix:") + socketPath(); };
    ui().menuFilePage->trigger();
    ui().buttonShare->click();
    QCOMPARE(ui().buttonShare->text(), QStringLiteral("Stop"));
    QVERIFY(ui().statusShare->isVisibleTo(form.get()));
    QCOMPARE(ui().statusShare->text(), QStringLiteral("Shared: 0 clients"));
    // Sharing started with no device open, so the device has to join a socket that already exists.
    QVERIFY(connectByName(kBoard));
    const std::unique_ptr<RealClient> script = client();
    QTRY_COMPARE(ui().statusShare->text(), QStringLiteral("Shared: 1 client"));

    // With "Local Echo" on, as at start, the client's bytes show like typed ones.
    script->send("echo one\r");
    QTRY_VERIFY(script->received().contains("one\r\n"));
    QTRY_VERIFY(ui().memoText->text().contains(QStringLiteral("echo one")));
    // With echo off, what the view gains from here on comes from the board and not from the
    // sender's own bytes.
    ui().buttonLocalEcho->click();
    QVERIFY(!ui().buttonLocalEcho->isChecked());
    // Behind what was typed before.
    QTest::keyClicks(ui().memoText, QStringLiteral("echo typed "));
    // The keys "echo typed " and these bytes make one command line on the board, "echo typed and
    // sent", so its answer is "typed and sent".
    script->send("and sent\r");
    QTRY_VERIFY(script->received().contains("typed and sent\r\n"));
    QTRY_VERIFY(ui().memoText->text().contains(QStringLiteral("typed and sent")));
    // The whole command would be in the view only if the typed or the shared bytes had still been
    // echoed locally.
    QVERIFY(!ui().memoText->text().contains(QStringLiteral("echo typed and sent")));

    // A disconnect keeps the socket and the client; what it sends meanwhile is for no device.
    ui().buttonDisconnect->click();
    QVERIFY(!form->uartTerminal.IsOpen());
    script->send("echo lost\r");
    // Gives the window time to read the command while no device is open. Reconnecting at once
    // could let it reach the board after all.
    QTest::qWait(200);
    QCOMPARE(ui().statusShare->text(), QStringLiteral("Shared: 1 client"));
    QVERIFY(connectByName(kBoard));
    script->send("echo two\r");
    QTRY_VERIFY(script->received().contains("two\r\n"));
    // The board answers in order, so had "echo lost" been kept and sent on, its answer would have
    // come before "two".
    QVERIFY(!script->received().contains("lost"));

    // A lost board comes back into the same client.
    ui().connectTypeReconnect->setChecked(true);
    // The client itself makes the board go away. The window must first notice the loss and then
    // reopen by itself, so both states are awaited in that order.
    script->send("unplug 1\r");
    QTRY_VERIFY(!form->uartTerminal.IsOpen());
    QTRY_VERIFY_WITH_TIMEOUT(form->uartTerminal.IsOpen(), 10000);
    QTRY_VERIFY(script->received().contains("Quarn Board ready"));
    script->send("echo three\r");
    QTRY_VERIFY(script->received().contains("three\r\n"));

    // Sharing is no setting.
    const QString saved = folder.filePath(QStringLiteral("shared.quarn"));
    // Saved while sharing is still on, when an address would be there to leak into the file.
    form->SaveSettingsFile(saved);
    QFile settings(saved);
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray xml = settings.readAll();
    QVERIFY(!xml.contains("share.sock") && !xml.contains("Share"));

    ui().buttonShare->click();
    QCOMPARE(ui().buttonShare->text(), QStringLiteral("Share..."));
    QVERIFY(!ui().statusShare->isVisibleTo(form.get()));
    // Stopping the share must let the client's process end, not only take the button and the
    // status back.
    QVERIFY(script->waitForExit() >= 0);
    QVERIFY(!QFile::exists(socketPath()));
}

// SIGUSR1 makes the window release the device for another program, and SIGUSR2 makes it connect
// again.
void TestWindowShare::signalsLetTheDeviceGoAndTakeItBack()
{
    QVERIFY(connectByName(kBoard));
    QVERIFY(form->uartBoard.IsOpen());
    // Reconnecting is on, so the window would normally reopen a board it sees listed. The release
    // by signal has to hold that back.
    ui().connectTypeReconnect->setChecked(true);
    std::raise(SIGUSR1);
    QTRY_VERIFY(!form->uartTerminal.IsOpen());
    // Connecting the board by name opened both channels, and both must be free for another
    // program.
    QVERIFY(!form->uartBoard.IsOpen());
    // A flasher can take the channel, and nothing takes it back meanwhile.
    {
        CUart flasher;
        flasher.EnumerateDevices();
        // Index 0 is the channel kBoard stands for, so ZU_OK shows that the window really let go
        // of it.
        QCOMPARE(flasher.OpenDevice(0), ZU_OK);
        QTest::qWait(300);
        QVERIFY(!ui().timerReconnect->isActive());
        QVERIFY(!form->uartTerminal.IsOpen());
        QCOMPARE(flasher.CloseDevice(), ZU_OK);
    }
    // Changed while the device is away: the board's own "baud=19200" below proves that the
    // reconnect uses the current setting and not the one from before.
    ui().cbUartBaud->setCurrentText(QStringLiteral("19200"));
    std::raise(SIGUSR2);
    QTRY_VERIFY(form->uartTerminal.IsOpen());
    QVERIFY(form->uartBoard.IsOpen());
    QTest::keyClicks(ui().memoText, QStringLiteral("status\r"));
    QTRY_VERIFY(ui().memoText->text().contains(QStringLiteral("baud=19200")));
    // Connected, SIGUSR2 connects the same device again.
    std::raise(SIGUSR2);
    QTRY_VERIFY(form->uartTerminal.IsOpen());
}

void TestWindowShare::theReadmesPexpectExampleRuns()
{
    form->ActOnOptions(
        CommandLineOptions({QStringLiteral("QuarnTerm"), QStringLiteral("--connect"), kBoard,
                            QStringLiteral("--share"), QStringLiteral("unix:") + socketPath()}));
    QVERIFY(form->uartTerminal.IsOpen());
    const std::unique_ptr<RealClient> script =
        RealClient::python(kPexpectExample, {QString::fromLatin1(QFile::encodeName(socketPath()).toHex())});
    // Polling keeps the event loop running, and the window in this same process needs it to serve
    // the script.
    QTRY_VERIFY_WITH_TIMEOUT(!script->isRunning(), 10000);
    // Checked before the exit code so that a Python traceback shows in the failure message.
    QCOMPARE(script->errors(), QByteArray());
    QCOMPARE(script->waitForExit(), 0);
    // With 19200 in the box, the script has to print "the board runs at 19200 baud".
    QCOMPARE(script->received(),
             "the board runs at " + ui().cbUartBaud->currentText().toLatin1() + " baud\n");
}

void TestWindowShare::aClientFasterThanTheDeviceWaitsForIt()
{
    // The test holds the far end of this device and so decides when its bytes are read.
    PseudoTerminal pty;
    QVERIFY(pty.isValid());
    QVERIFY(connectByName(QString::fromLocal8Bit(pty.portPath())));
    ui().buttonLocalEcho->click();
    QVERIFY(!ui().buttonLocalEcho->isChecked());
    form->chooseShareAddress = [this] { return QStringLiteral("unix:") + socketPath(); };
    ui().buttonShare->click();
    // After printing its count the script sleeps with the socket open, so no hang-up cuts off
    // bytes still on their way.
    RealClient sender(QStringLiteral("python3"),
                      {QStringLiteral("-c"), QString::fromUtf8(kFastSender),
                       QString::fromLatin1(QFile::encodeName(socketPath()).toHex())});
    // The far end reads nothing meanwhile: the device takes what its buffers hold and no more.
    QTRY_VERIFY_WITH_TIMEOUT(sender.received().endsWith('\n'), 10000);
    const qint64 taken = sender.received().trimmed().toLongLong();
    // The script offers up to 32 MiB. A count under 4 MiB (4194304) shows that the window stopped
    // reading the socket when the device was full. Output that is no number converts to 0 and
    // fails too.
    QVERIFY2(taken > 0 && taken < 4 << 20, sender.received().constData());

    // Once the far end reads, every byte the client got in arrives, in order.
    QByteArray arrived;
    // Each try drains what is there, and the event loop between tries lets the window pass on
    // more. The inner loop ends only when read() gives 0 or less, so an empty far end must return
    // and not block.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 char chunk[65536];
                                 for (ssize_t got; (got = ::read(pty.farEnd(), chunk, sizeof chunk)) > 0;)
                                     arrived.append(chunk, got);
                                 return arrived.size() >= taken;
                             }()),
                             20000);
    // The wait ends at "at least" the count, so this catches bytes that arrived twice.
    QCOMPARE(arrived.size(), taken);
    for (qsizetype i = 0; i < arrived.size(); ++i) {
        // The cast matters where char is signed, as byte 200 would read as -56. A period of 251
        // shows lost blocks: without 4096 bytes the pattern is off by 80, since 4096 % 251 = 80.
        if (static_cast<unsigned char>(arrived.at(i)) != i % 251)
            QFAIL(qPrintable(QStringLiteral("byte %1 is out of place").arg(i)));
    }
    ui().buttonShare->click();
}

void TestWindowShare::connectsByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("connects");
    // The index of the channel that must open. The -1 of the failing row is not compared, as the
    // test returns before that.
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("board");
    QTest::newRow("a board's description") << kBoard << true << 0 << true;
    QTest::newRow("another channel's description") << "Quarn Board C" << true << 2 << false;
    QTest::newRow("a serial number") << "QB0001B" << true << 1 << false;
    QTest::newRow("nothing of that name") << "Quarn Board Z" << false << -1 << false;
}

void TestWindowShare::connectsByName()
{
    QFETCH(QString, name);
    QFETCH(bool, connects);
    QFETCH(int, channel);
    QFETCH(bool, board);
    form->ActOnOptions(CommandLineOptions({QStringLiteral("QuarnTerm"), QStringLiteral("--connect"), name}));
    // Matches no row's channel, so an index left unset cannot pass for a right one.
    std::uint32_t opened = 99;
    QCOMPARE(form->uartTerminal.GetOpenIndex(opened) == 1, connects);
    if (!connects) {
        QCOMPARE(statusTerminal(), QStringLiteral("no device is named ") + name);
        // Awaited when "Reconnect When Back" is on.
        ui().connectTypeReconnect->setChecked(true);
        form->ActOnOptions(
            CommandLineOptions({QStringLiteral("QuarnTerm"), QStringLiteral("--connect"), name}));
        QCOMPARE(statusTerminal(), QStringLiteral("waiting for ") + name);
        QVERIFY(ui().timerReconnect->isActive());
        // Nothing is open here, yet the button must also end the waiting.
        ui().buttonDisconnect->click();
        QVERIFY(!ui().timerReconnect->isActive());
        return;
    }
    QCOMPARE(int(opened), channel);
    // Only the board's own channel opens the second connection. Any other, such as index 2, leaves
    // it closed and puts the window in terminal-only mode.
    QCOMPARE(form->uartBoard.IsOpen() != 0, board);
    QCOMPARE(form->terminalOnly, board ? 0 : 1);
}

void TestWindowShare::optionsActAfterTheSettingsFile()
{
    // The window from init() was made without options, so it goes before one is made with them.
    form.reset();
    const QString settings = folder.filePath(QStringLiteral("lab.quarn"));
    const QString log = folder.filePath(QStringLiteral("session.log"));
    QFile file(settings);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // TerminalOnly contradicts the board's name given to --connect, which must win, while the baud
    // rate has to survive.
    file.write("<QUARNSettings1><Baud>19200</Baud><TerminalOnly>on</TerminalOnly></QUARNSettings1>");
    file.close();
    const CommandLineOptions options({QStringLiteral("QuarnTerm"), QStringLiteral("--connect"), kBoard,
                                      settings, QStringLiteral("--log"), log, QStringLiteral("--share"),
                                      QStringLiteral("unix:") + socketPath(), QStringLiteral("--console")});
    form = std::make_unique<TForm1>(options);
    // Checked before ActOnOptions(), so the constructor alone must have loaded the settings file.
    QCOMPARE(ui().cbUartBaud->currentText(), QStringLiteral("19200"));
    form->show();
    form->ActOnOptions(options);
    QVERIFY(ui().menuFilePage->isChecked());
    QCOMPARE(ui().buttonLog->text(), QStringLiteral("Stop"));
    QCOMPARE(ui().buttonShare->text(), QStringLiteral("Stop"));
    QCOMPARE(ui().tabPagerClient->tabText(ui().tabPagerClient->currentIndex()), QStringLiteral("Console"));
    // The board's name connects the board, whatever the file said.
    QVERIFY(form->uartBoard.IsOpen());
    const std::unique_ptr<RealClient> script = client();
    QTRY_COMPARE(ui().statusShare->text(), QStringLiteral("Shared: 1 client"));
    script->send("status\r");
    QTRY_VERIFY(script->received().contains("baud=19200"));
    // The second press stops the log before its file is read.
    ui().buttonLog->click();
    QFile written(log);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains("baud=19200"));
}

void TestWindowShare::keepsItsWidthWhenConnecting_data()
{
    QTest::addColumn<bool>("atStartUp");
    QTest::newRow("once laid out") << false;
    // As the program does: the connect comes before the window's first layout pass.
    QTest::newRow("at start-up") << true;
}

void TestWindowShare::keepsItsWidthWhenConnecting()
{
    QFETCH(bool, atStartUp);
    if (atStartUp) {
        // Shown without waiting for exposure, so the connect below comes before the first layout
        // pass.
        form = std::make_unique<TForm1>();
        form->show();
    } else {
        // Delivers pending layout requests now, so that the width taken next is the settled one.
        QCoreApplication::sendPostedEvents();
    }
    const int width = form->width();
    QVERIFY(connectByName(kBoard));
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // A layout change caused by connecting is only posted, so it must be delivered before the
    // width can be compared.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(form->width(), width);
    ui().buttonDisconnect->click();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(form->width(), width);
}

WINDOW_TEST_MAIN(QuarnApplication, TestWindowShare)
#include "tst_windowshare.moc"
