// SPDX-License-Identifier: MIT
// Send and Receive by XMODEM and YMODEM through the window: against lrzsz on a socat pseudo-terminal
// pair, against a far end the test plays itself, and into the simulated board's loady.
#include "FileDialogDefinition.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "ModalResponder.h"
#include "ModemBlock.h"
#include "ModemPayloads.h"
#include "PtyLine.h"
#include "QuarnApplication.h"
#include "TerminalView.h"
#include "WindowTestMain.h"
#include "YmodemHeader.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <unistd.h>
#include <zlib.h>

namespace {

// The "Protocol" list's rows.
enum Protocol { Raw, Xmodem, Xmodem1k, Ymodem };

constexpr int kTransferWait = 60000;
constexpr int kMiB = 1 << 20;
constexpr char kCan = 0x18;
constexpr char kAck = 0x06;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Runs the event loop itself until done: QTest's waits sleep between their turns, which would add
// their pause to every block's round trip.
bool waitUntil(const std::function<bool()>& done, int wait)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > wait)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A 128-byte block with CRC-16, as a far end the test plays sends it.
QByteArray block(std::uint8_t number, const QByteArray& data)
{
    std::vector<std::uint8_t> out;
    ModemBlock::frame(number, reinterpret_cast<const std::uint8_t*>(data.constData()),
                      std::size_t(data.size()), ModemBlock::kShortSize, ModemBlock::Check::Crc,
                      ModemBlock::kPadding, out);
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
}

QByteArray header(const QByteArray& name, qsizetype size)
{
    const std::vector<std::uint8_t> data = YmodemHeader{name.toStdString(), std::uint64_t(size)}.encode();
    return block(0, QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
}

} // namespace

class TestTransfers : public QObject {
    Q_OBJECT

    std::unique_ptr<PtyLine> line;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QTemporaryDir> directory;

    FormquarnUi& ui() { return *form->ui; }

    // The simulated board's first channel, or the line's port, listed after the board's channels.
    void connectTo(bool board = false)
    {
        const std::uint32_t count = form->uartTerminal.EnumerateDevices();
        QVERIFY(count >= 1);
        QCOMPARE(form->uartTerminal.OpenDevice(board ? 0 : count - 1), ZU_STATUS(0));
        form->StartThreads();
    }

    QString writeFile(const QString& name, const QByteArray& data)
    {
        const QString path = directory->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return QString();
        return path;
    }

    void start(QToolButton* button, Protocol protocol, const QString& path)
    {
        ui().listFileProtocol->setCurrentIndex(protocol);
        form->chooseFile = [this, path](const FileDialogDefinition& dialog) {
            chosenWith = dialog.title;
            return path;
        };
        button->click();
    }

    bool ended(QToolButton* button, const char* caption, int wait = kTransferWait)
    {
        return waitUntil([&] { return button->text() == QLatin1String(caption); }, wait);
    }

    // The text view's lines; the protocol's bytes must leave none of their own.
    QStringList shownLines() { return ui().memoText->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    QString filePanel()
    {
        for (int call = 0; call <= 51; ++call)
            form->UpdateStatusBar();
        return ui().statusPanels[4]->text();
    }

    // What reaches the far end until it has count bytes or nothing more comes for quietMs; the
    // window runs meanwhile.
    QByteArray farEndReads(qsizetype count, int quietMs = 500)
    {
        QByteArray got;
        QElapsedTimer quiet;
        quiet.start();
        while (got.size() < count && quiet.elapsed() < quietMs) {
            QTest::qWait(5);
            char chunk[4096];
            const ssize_t n = ::read(line->theirs(), chunk, sizeof chunk);
            if (n > 0) {
                got.append(chunk, n);
                quiet.restart();
            }
        }
        return got;
    }

    void farEndWrites(const QByteArray& bytes)
    {
        QCOMPARE(::write(line->theirs(), bytes.constData(), std::size_t(bytes.size())),
                 ssize_t(bytes.size()));
    }

    bool peerEnded()
    {
        return waitUntil([&] { return !line->peer.isRunning(); }, kTransferWait);
    }

    QString chosenWith;

private slots:
    void initTestCase()
    {
        for (const char* program : {"rx", "rb", "sx", "sb"})
            QVERIFY2(
                !QStandardPaths::findExecutable(QString::fromStdString(PtyLine::lrzsz(program))).isEmpty(),
                "lrzsz is not installed (scripts/install-deps.sh installs it)");
        // One line for all: the library reads the ports it offers once.
        line = std::make_unique<PtyLine>();
        QVERIFY(line->isValid());
        qputenv("ZUKQIO_PORTS", QByteArray::fromStdString(line->ourPath()));
    }

    void init()
    {
        directory = std::make_unique<QTemporaryDir>();
        // What a far end left on the line is not the next test's.
        farEndReads(1 << 30, 50);
        form = std::make_unique<TForm1>();
        ui().menuFilePage->trigger();
        QCOMPARE(ui().listFileProtocol->currentText(), QStringLiteral("Raw"));
    }

    void cleanup()
    {
        form->buttonDisconnectClick();
        form.reset();
        line->peer.stop();
        for (const char* name : {"got.bin", "firmware.bin", ".hidden"})
            QFile::remove(line->file(name));
        directory.reset();
    }

    void sendsToLrzsz_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("size");
        QTest::newRow("XMODEM to rx -c") << int(Xmodem) << 129;
        QTest::newRow("XMODEM-1K to rx") << int(Xmodem1k) << 1025;
        QTest::newRow("YMODEM, empty, to rb") << int(Ymodem) << 0;
        QTest::newRow("YMODEM, 1 MiB, to rb") << int(Ymodem) << kMiB;
    }
    void sendsToLrzsz()
    {
        QFETCH(int, protocol);
        QFETCH(int, size);
        connectTo();
        const QByteArray data = randomBytes(size);
        const QString path = writeFile(QStringLiteral("firmware.bin"), data);
        start(ui().buttonSend, Protocol(protocol), path);
        QCOMPARE(ui().buttonSend->text(), QStringLiteral("Stop"));
        QVERIFY(!ui().listFileProtocol->isEnabled());
        QCOMPARE(filePanel(), QStringLiteral("Sending (0 bytes):"));
        QCOMPARE(ui().statusPanels[5]->text(), path);
        QVERIFY(!ui().sendProgress->isHidden());

        const bool ymodem = protocol == Ymodem;
        std::vector<std::string> command{PtyLine::lrzsz(ymodem ? "rb" : "rx"), "-b"};
        if (protocol == Xmodem)
            command.push_back("-c");
        if (!ymodem)
            command.push_back("got.bin");
        QVERIFY(line->startPeer(command));
        QVERIFY(peerEnded());
        QCOMPARE(line->peer.waitForExit(std::chrono::seconds(1)), 0);
        const QByteArray padded = data + QByteArray((128 - size % 128) % 128, char(0x1a));
        QCOMPARE(contents(line->file(ymodem ? "firmware.bin" : "got.bin")), ymodem ? data : padded);
        // rx flushes its terminal as it exits, which on a pseudo-terminal can take its last ACK
        // with it: the sender would wait for it in vain.
        if (!ymodem && !ended(ui().buttonSend, "Send...", 2000))
            ui().buttonSend->click();
        QVERIFY(ended(ui().buttonSend, "Send..."));
        QVERIFY(ui().listFileProtocol->isEnabled());
        const QString name = ui().listFileProtocol->currentText();
        // On a busy machine rb now and then asks for a block again, of sb as of us.
        const QRegularExpression sent(
            QStringLiteral("^\\[%1: sent firmware\\.bin, %2 bytes, \\d+ retries\\]$")
                .arg(QRegularExpression::escape(name))
                .arg(size));
        const QStringList shown = shownLines();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first(), QStringLiteral("[%1: sending firmware.bin, %2 bytes]").arg(name).arg(size));
        QVERIFY2(sent.match(shown.last()).hasMatch() ||
                     (!ymodem && shown.last().startsWith(QLatin1Char('[') + name + ": stopped")),
                 qPrintable(shown.last()));
    }

    void receivesFromLrzsz_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("size");
        QTest::newRow("XMODEM from sx") << int(Xmodem) << 129;
        QTest::newRow("XMODEM-1K from sx -k") << int(Xmodem1k) << 1025;
        QTest::newRow("YMODEM, empty, from sb") << int(Ymodem) << 0;
        QTest::newRow("YMODEM, 1 MiB, from sb") << int(Ymodem) << kMiB;
    }
    void receivesFromLrzsz()
    {
        QFETCH(int, protocol);
        QFETCH(int, size);
        connectTo();
        const QByteArray data = randomBytes(size);
        QVERIFY(line->write("firmware.bin", data));
        const bool ymodem = protocol == Ymodem;
        const QString target = ymodem ? directory->path() : directory->filePath(QStringLiteral("got.bin"));
        start(ui().buttonReceive, Protocol(protocol), target);
        QCOMPARE(chosenWith,
                 ymodem ? QStringLiteral("Receive into Folder") : QStringLiteral("Receive File"));
        QCOMPARE(filePanel(), QStringLiteral("Receiving (0 bytes):"));
        QCOMPARE(ui().statusPanels[5]->text(), target);

        std::vector<std::string> command{PtyLine::lrzsz(ymodem ? "sb" : "sx"), "-b"};
        if (protocol == Xmodem1k)
            command.push_back("-k");
        command.push_back("firmware.bin");
        QVERIFY(line->startPeer(command));
        QVERIFY(ended(ui().buttonReceive, "Receive..."));
        QCOMPARE(line->peer.waitForExit(std::chrono::seconds(10)), 0);
        const QString name = ui().listFileProtocol->currentText();
        QStringList expected{
            QStringLiteral("[%1: receiving into %2]").arg(name, QDir::toNativeSeparators(target))};
        if (ymodem) {
            QCOMPARE(contents(directory->filePath(QStringLiteral("firmware.bin"))), data);
            expected << QStringLiteral("[YMODEM: received firmware.bin, %1 bytes]").arg(size)
                     << QStringLiteral("[YMODEM: batch complete, 0 retries]");
        } else {
            const QByteArray padded = data + QByteArray((128 - size % 128) % 128, char(0x1a));
            QCOMPARE(contents(target), padded);
            expected << QStringLiteral("[%1: received got.bin, %2 bytes, 0 retries]")
                            .arg(name)
                            .arg(padded.size());
        }
        QCOMPARE(shownLines(), expected);
    }

    // A sender's names are outside input: a hidden one comes out plain, one that is there already
    // gets a number, and nothing is written over.
    void receivedNamesAreMadeSafe()
    {
        connectTo();
        QVERIFY(line->write(".hidden", "one") && line->write("firmware.bin", "two"));
        QVERIFY(!writeFile(QStringLiteral("firmware.bin"), "mine").isEmpty());
        start(ui().buttonReceive, Ymodem, directory->path());
        QVERIFY(line->startPeer({PtyLine::lrzsz("sb"), "-b", ".hidden", "firmware.bin"}));
        QVERIFY(ended(ui().buttonReceive, "Receive..."));
        QCOMPARE(contents(directory->filePath(QStringLiteral("_hidden"))), QByteArray("one"));
        QCOMPARE(contents(directory->filePath(QStringLiteral("firmware (2).bin"))), QByteArray("two"));
        QCOMPARE(contents(directory->filePath(QStringLiteral("firmware.bin"))), QByteArray("mine"));
        QVERIFY(!QFile::exists(directory->filePath(QStringLiteral(".hidden"))));
    }

    // Whatever names a batch gives, each file lands in the chosen folder under a plain name of its
    // own, cut to its size, and nothing is written over; the status bar names the file and shows
    // its progress.
    void hostileNamesStayInTheFolder()
    {
        connectTo();
        QVERIFY(QDir(directory->path()).mkdir(QStringLiteral("in")));
        const QDir folder(directory->filePath(QStringLiteral("in")));
        QVERIFY(!writeFile(QStringLiteral("in/firmware.bin"), "mine").isEmpty());
        const QList<std::pair<QByteArray, QString>> names{
            {"../../x", QStringLiteral("______x")},
            {"/etc/passwd", QStringLiteral("_etc_passwd")},
            {".hidden", QStringLiteral("_hidden")},
            {"a\x01"
             "b\x7f\x1b[2J",
             QStringLiteral("a_b__[2J")},
            {"firmware.bin", QStringLiteral("firmware (2).bin")},
        };
        start(ui().buttonReceive, Ymodem, folder.path());
        QCOMPARE(farEndReads(1, 5000), QByteArray("C"));
        for (const auto& [sent, kept] : names) {
            const QByteArray data = "from " + sent;
            farEndWrites(header(sent, data.size()));
            QCOMPARE(farEndReads(2), QByteArray(1, kAck) + "C");
            QCOMPARE(filePanel(), QStringLiteral("Receiving (0 bytes):"));
            QCOMPARE(ui().statusPanels[5]->text(), folder.filePath(kept));
            QVERIFY(!ui().sendProgress->isHidden());
            QCOMPARE(ui().sendProgress->value(), 0);
            farEndWrites(block(1, data));
            QCOMPARE(farEndReads(1), QByteArray(1, kAck));
            farEndWrites("\x04");
            QCOMPARE(farEndReads(1), QByteArray("\x15"));
            farEndWrites("\x04");
            QCOMPARE(farEndReads(2), QByteArray(1, kAck) + "C");
            QCOMPARE(contents(folder.filePath(kept)), data);
        }
        farEndWrites(block(0, QByteArray(128, 0)));
        QCOMPARE(farEndReads(1), QByteArray(1, kAck));
        QVERIFY(ended(ui().buttonReceive, "Receive...", 5000));
        QStringList expected{QStringLiteral("firmware.bin")};
        for (const auto& name : names)
            expected << name.second;
        expected.sort();
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        QCOMPARE(QDir(directory->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("in")});
        QCOMPARE(contents(folder.filePath(QStringLiteral("firmware.bin"))), QByteArray("mine"));
        QCOMPARE(shownLines().last(), QStringLiteral("[YMODEM: batch complete, 0 retries]"));
    }

    // A receive that fails keeps what came in the chosen file and says why in a box; the
    // connection goes on.
    void failedReceiveKeepsWhatCame()
    {
        connectTo();
        ModalResponder responder;
        const QString target = directory->filePath(QStringLiteral("got.bin"));
        start(ui().buttonReceive, Xmodem, target);
        QCOMPARE(farEndReads(1, 5000), QByteArray("C"));
        const QByteArray data = randomBytes(128);
        farEndWrites(block(1, data));
        QCOMPARE(farEndReads(1), QByteArray(1, kAck));
        farEndWrites(QByteArray(2, kCan));
        QVERIFY(ended(ui().buttonReceive, "Receive...", 5000));
        QTRY_COMPARE(responder.texts(), QStringList{QStringLiteral("The sender cancelled.")});
        QCOMPARE(contents(target), data);
        QCOMPARE(shownLines().last(),
                 QStringLiteral("[XMODEM: failed after 128 bytes, 0 retries: The sender cancelled]"));
        form->memoTextKeyPress(QLatin1Char('x'));
        QCOMPARE(farEndReads(1), QByteArray("x"));
    }

    // While a transfer runs, typing goes nowhere; Stop tells the far end with CAN CAN CAN, and the
    // connection goes on.
    void stopCancelsAndTypingWaitsForNothing()
    {
        connectTo();
        start(ui().buttonSend, Xmodem, writeFile(QStringLiteral("image.bin"), randomBytes(300)));
        form->memoTextKeyPress(QLatin1Char('a'));
        farEndWrites("C");
        const QByteArray block = farEndReads(133);
        QCOMPARE(block.size(), 133);
        QCOMPARE(block.first(3), QByteArray("\x01\x01\xfe"));
        form->memoTextKeyPress(QLatin1Char('b'));
        QCOMPARE(farEndReads(1, 300), QByteArray());
        ui().buttonSend->click();
        QCOMPARE(farEndReads(3), QByteArray(3, kCan));
        QCOMPARE(shownLines().last(), QStringLiteral("[XMODEM: stopped after 0 bytes, 0 retries]"));
        form->memoTextKeyPress(QLatin1Char('x'));
        QCOMPARE(farEndReads(1), QByteArray("x"));
    }

    // Every failure ends the transfer with a box that says why; what came before stays in the file.
    void farEndCancelsAndTheBoxSaysSo()
    {
        connectTo();
        ModalResponder responder;
        start(ui().buttonSend, Xmodem1k, writeFile(QStringLiteral("image.bin"), randomBytes(3000)));
        farEndWrites("C");
        QCOMPARE(farEndReads(1029).first(1), QByteArray(1, char(0x02)));
        farEndWrites(QByteArray(2, kCan));
        QVERIFY(ended(ui().buttonSend, "Send...", 5000));
        QTRY_COMPARE(responder.texts(), QStringList{QStringLiteral("The receiver cancelled.")});
        QCOMPARE(shownLines().last(),
                 QStringLiteral("[XMODEM-1K: failed after 0 bytes, 0 retries: The receiver cancelled]"));
        // A far end that cancelled is not told again.
        QCOMPARE(farEndReads(1, 300), QByteArray());
    }

    // The far end's words after the transfer show again: the board's loady answers with the length
    // and CRC-32 of what it took.
    void boardLoadyTakesTheFile()
    {
        connectTo(true);
        for (const char key : QByteArray("loady\r"))
            form->memoTextKeyPress(QLatin1Char(key));
        // The board asks for the file with C, as a boot loader does.
        QVERIFY(QTest::qWaitFor([&] { return ui().memoText->text().contains(QLatin1Char('C')); }, 5000));
        const QByteArray data = randomBytes(5000);
        start(ui().buttonSend, Ymodem, writeFile(QStringLiteral("kernel.img"), data));
        QVERIFY(ended(ui().buttonSend, "Send...", 30000));
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        const QString answer =
            QStringLiteral("received 5000 bytes, crc32 %1").arg(crc, 8, 16, QLatin1Char('0'));
        QVERIFY2(QTest::qWaitFor([&] { return ui().memoText->text().contains(answer); }, 5000),
                 qPrintable(ui().memoText->text()));
        // The transfer's end is told before the board's answer to it.
        const QStringList shown = shownLines();
        const qsizetype sent =
            shown.indexOf(QStringLiteral("[YMODEM: sent kernel.img, 5000 bytes, 0 retries]"));
        QVERIFY2(sent >= 0 && sent < shown.indexOf(answer), qPrintable(shown.join(QLatin1Char('|'))));
    }

    // A device that goes away mid-transfer ends it as a disconnect does; no box of the transfer's.
    void lostDeviceStopsASend()
    {
        auto lost = std::make_unique<PtyLine>();
        QVERIFY(lost->isValid());
        qputenv("ZUKQIO_PORTS", QByteArray::fromStdString(lost->ourPath()));
        connectTo();
        qputenv("ZUKQIO_PORTS", QByteArray::fromStdString(line->ourPath()));
        start(ui().buttonSend, Xmodem, writeFile(QStringLiteral("image.bin"), randomBytes(3000)));
        QCOMPARE(::write(lost->theirs(), "C", 1), ssize_t(1));
        // The first block on its way: the transfer runs.
        qsizetype got = 0;
        QVERIFY(waitUntil(
            [&] {
                char chunk[256];
                got += std::max<ssize_t>(::read(lost->theirs(), chunk, sizeof chunk), 0);
                return got >= 133;
            },
            5000));
        lost.reset();
        QVERIFY(ended(ui().buttonSend, "Send...", 10000));
        QCOMPARE(shownLines().last(), QStringLiteral("[XMODEM: stopped after 0 bytes, 0 retries]"));
    }

    // A disconnect ends a transfer as Stop does, telling the far end.
    void disconnectStopsAReceive()
    {
        connectTo();
        ModalResponder responder;
        start(ui().buttonReceive, Ymodem, directory->path());
        QCOMPARE(farEndReads(1, 5000), QByteArray("C"));
        form->buttonDisconnectClick();
        QCOMPARE(farEndReads(3), QByteArray(3, kCan));
        QCOMPARE(ui().buttonReceive->text(), QStringLiteral("Receive..."));
        QCOMPARE(shownLines().last(), QStringLiteral("[YMODEM: stopped after 0 bytes, 0 retries]"));
        QCOMPARE(filePanel(), QStringLiteral("No File"));
        QCOMPARE(responder.texts(), QStringList());
    }
};

WINDOW_TEST_MAIN(QuarnApplication, TestTransfers)
#include "tst_transfers.moc"
