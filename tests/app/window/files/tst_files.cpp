// SPDX-License-Identifier: MIT
// The File page's three streams with the window connected to a pseudo-terminal.
#include "FarEndReader.h"
#include "FileDialogDefinition.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "ModalResponder.h"
#include "PseudoTerminal.h"
#include "QuarnApplication.h"
#include "RibbonPager.h"
#include "TerminalView.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::system_clock;

// 2026-12-16 15:06:34.123 UTC.
const Clock::time_point kFirstRead{std::chrono::milliseconds(1797433594123LL)};

// Every byte value, shuffled, several times over.
QByteArray everyByteValue(int rounds)
{
    // Each round adds a block of 256 bytes that holds every value exactly once, so 16 rounds give
    // 4096 bytes in which zero, CR, LF and escape each occur 16 times. The shuffle draws on the
    // global generator, so the order differs from run to run.
    QByteArray bytes;
    for (int round = 0; round < rounds; ++round) {
        QByteArray values(256, 0);
        for (int value = 0; value < 256; ++value)
            values[value] = char(value);
        std::shuffle(values.begin(), values.end(), *QRandomGenerator::global());
        bytes += values;
    }
    return bytes;
}

} // namespace

// Drives a whole window against a pseudo-terminal of its own and checks the file on disk, the
// bytes at the far end, and the buttons and status panel. A test sets the path the file dialog
// will answer with, clicks a stream's button to start it and clicks the same button again to stop.
// Traffic moves while the test waits, so results are awaited in loops that keep Qt events running.
// Terminal, window and directory are made anew for each test and data row, so one cannot disturb
// the next.
class FilesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PseudoTerminal> pty;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QTemporaryDir> directory;
    // Readings handed out so far, and so the seconds added to the next one. QtTest runs all tests
    // on one object, so init has to set it back to zero.
    int readClockCalls = 0;

    // Refers into the current window, so the reference must not be kept past cleanup, which
    // destroys that window.
    FormquarnUi& ui() { return *form->ui; }

    void chooseFile(const QString& path)
    {
        // Takes the place of the file dialog: the lambda answers at once and no dialog opens. It
        // holds its own copy of the path, since the argument may be a temporary while the window
        // keeps the lambda for later clicks.
        form->chooseFile = [path](const FileDialogDefinition&) { return path; };
    }

    QString filePath(const QString& name) const { return directory->filePath(name); }

    void type(const char* keys)
    {
        // Calls the window's key handler directly, so neither focus nor a visible window is
        // needed. The loop ends at the terminating zero, so a zero byte cannot be typed this way.
        for (const char* key = keys; *key != 0; ++key) {
            QChar character = QLatin1Char(*key);
            form->memoTextKeyPress(character);
        }
    }

    // Waits until the hex view has shown this many bytes in all.
    bool shown(qsizetype bytes)
    {
        // The hex view writes two digits and one blank for each byte, so blanks count bytes:
        // "one\r\n" gives five. Its line breaks add no blanks and do not disturb the count. Escape
        // sequences count too, although the text view does not show them.
        return QTest::qWaitFor([&] { return ui().memoHex->text().count(QLatin1Char(' ')) >= bytes; }, 10000);
    }

    QString filePanel()
    {
        // Runs the status update 52 times by hand rather than waiting for the window to do it,
        // then reads the fifth panel. The updates also refresh the progress bar, which is why one
        // test calls this and drops the result.
        for (int call = 0; call <= 51; ++call)
            form->UpdateStatusBar();
        return ui().statusPanels[4]->text();
    }

    int filePageIndex()
    {
        // Looks the page up by its widget, because its title changes between "Next Release" and
        // "File". Gives -1 when the pager does not hold it.
        for (int index = 0; index < ui().tbPager->pageCount(); ++index) {
            if (ui().tbPager->page(index) == ui().pageNextRelease)
                return index;
        }
        return -1;
    }

private slots:
    void init()
    {
        directory = std::make_unique<QTemporaryDir>();
        pty = std::make_unique<PseudoTerminal>();
        QVERIFY(pty->isValid());
        // The path differs for each new pseudo-terminal, so the variable is set again each time,
        // before the window exists and before devices are enumerated.
        qputenv("ZUKQIO_PORTS", pty->portPath());
        form = std::make_unique<TForm1>();
        // Each read a second after the one before.
        readClockCalls = 0;
        // The increment comes after use: the first read gets kFirstRead itself, the second one
        // second more. A test can thus tell from a stamp which read a line began in.
        form->readClock = [this] { return kFirstRead + std::chrono::seconds(readClockCalls++); };
        // Enumeration comes first because OpenDevice takes an index into what was found; index 0
        // needs at least one device.
        QVERIFY(form->uartTerminal.EnumerateDevices() >= 1);
        QCOMPARE(form->uartTerminal.OpenDevice(0), ZU_STATUS(0));
        form->StartThreads();
        // The page starts switched off, so this one trigger turns it on. A second trigger in a
        // test turns it off again.
        ui().menuFilePage->trigger();
    }

    void cleanup()
    {
        // Disconnects while the far end still exists, then destroys the window before the terminal
        // and the directory, so no stream can still have a file open in the directory when it is
        // removed.
        form->buttonDisconnectClick();
        form.reset();
        pty.reset();
        directory.reset();
    }

    void filePageShowsAndHidesTheStreams()
    {
        // A second window that init has not touched shows the state at start, with the page off.
        // The fixture's window already has it on.
        TForm1 fresh;
        const FormquarnUi& off = *fresh.ui;
        QVERIFY(!off.menuFilePage->isChecked());
        QVERIFY(!off.tbPager->isPageReachable(off.pageNextRelease));
        // The index is looked up in the fixture's window but used on the fresh one, which relies
        // on both pagers holding their pages in the same order.
        QCOMPARE(off.tbPager->pageTitle(filePageIndex()), QStringLiteral("Next Release"));
        for (QToolButton* button : {off.buttonSend, off.buttonReceive, off.buttonLog})
            QVERIFY(!button->isEnabled());

        QVERIFY(ui().tbPager->isPageReachable(ui().pageNextRelease));
        QCOMPARE(ui().tbPager->pageTitle(filePageIndex()), QStringLiteral("File"));
        for (QToolButton* button : {ui().buttonSend, ui().buttonReceive, ui().buttonLog})
            QVERIFY(button->isEnabled());

        // Off while a stream is open: stopped first, as "Stop" does.
        chooseFile(filePath(QStringLiteral("capture.bin")));
        ui().buttonReceive->click();
        QVERIFY(form->receiveFile);
        // While one stream is open the other buttons are disabled, so the log cannot be started
        // beside a receive.
        QVERIFY(!ui().buttonLog->isEnabled());
        ui().menuFilePage->trigger();
        QVERIFY(!form->receiveFile);
        QCOMPARE(ui().buttonReceive->text(), QStringLiteral("Receive..."));
        QVERIFY(!ui().tbPager->isPageReachable(ui().pageNextRelease));
        QCOMPARE(ui().tbPager->pageTitle(filePageIndex()), QStringLiteral("Next Release"));
        for (QToolButton* button : {ui().buttonSend, ui().buttonReceive, ui().buttonLog})
            QVERIFY(!button->isEnabled());
    }

    void receiveWritesEveryByteAsRead()
    {
        const QString path = filePath(QStringLiteral("capture.bin"));
        chooseFile(path);
        ui().buttonReceive->click();
        // 4096 bytes with every value among them: a text-mode conversion of line ends, or a stop
        // at a zero byte, would change the file.
        const QByteArray bytes = everyByteValue(16);
        // Blocks of random sizes, each given time to arrive on its own.
        for (qsizetype at = 0; at < bytes.size();) {
            // The upper bound is exclusive, so a block has 1 to 699 bytes. The minimum cuts the
            // last one: with 4000 of 4096 bytes sent, at most 96 remain.
            const qsizetype size =
                std::min<qsizetype>(QRandomGenerator::global()->bounded(1, 700), bytes.size() - at);
            QVERIFY(pty->send(bytes.mid(at, size)));
            at += size;
            // A new QFile asks the file system for the size on each try. The bytes must therefore
            // reach the file while the stream is still open, not only when it is closed.
            QVERIFY(QTest::qWaitFor([&] { return QFile(path).size() >= at; }, 10000));
        }
        QCOMPARE(QFileInfo(path).size(), bytes.size());
        // Read before the second click, because the panel shows the count of a running stream.
        QCOMPARE(filePanel(), QStringLiteral("Receiving (%1 bytes):").arg(bytes.size()));
        ui().buttonReceive->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    void logStampsEachLineWithItsFirstRead_data()
    {
        QTest::addColumn<bool>("useCrLf");
        QTest::addColumn<QByteArray>("log");
        // With CR LF as one line end there are three lines. "two" comes as "tw" in the second read
        // and "o" in the third, and keeps the second read's stamp, 35.123.
        QTest::newRow("Use CR LF") << true
                                   << QByteArray("2026-12-16 15:06:34.123 one\n"
                                                 "2026-12-16 15:06:35.123 two\n"
                                                 "2026-12-16 15:06:36.123 th^Iree\n");
        // Here CR ends a line and the LF after it ends another, empty one. The empty line takes
        // the stamp of the read that brought its LF: 34.123 after "one", but 36.123 after "two",
        // whose line end came in the third read.
        QTest::newRow("CR ends lines") << false
                                       << QByteArray("2026-12-16 15:06:34.123 one\n"
                                                     "2026-12-16 15:06:34.123 \n"
                                                     "2026-12-16 15:06:35.123 two\n"
                                                     "2026-12-16 15:06:36.123 \n"
                                                     "2026-12-16 15:06:36.123 th^Iree\n");
    }

    // Each piece is shown before the next is sent, so each comes in a read of its own.
    void logStampsEachLineWithItsFirstRead()
    {
        QFETCH(bool, useCrLf);
        QFETCH(QByteArray, log);
        // A click toggles the button, so it is clicked only when its state differs from the one
        // the row asks for.
        if (ui().buttonCRLF->isChecked() != useCrLf)
            ui().buttonCRLF->click();
        const QString path = filePath(QStringLiteral("session.quarnlog"));
        chooseFile(path);
        ui().buttonLog->click();
        qsizetype sent = 0;
        for (const QByteArray& piece :
             {QByteArray("one\r\n"), QByteArray("tw"), QByteArray("o\r\nth\tree")}) {
            QVERIFY(pty->send(piece));
            sent += piece.size();
            // The running total goes 5, 7, 16. Without this wait two pieces could arrive in one
            // read, and the clock would be asked once instead of twice.
            QVERIFY(shown(sent));
        }
        // The panel counts the open line's stamp and text but not the line feed that Stop adds.
        // With CR LF on, the log has 28 + 28 + 32 = 88 bytes and the panel says 87.
        const QByteArray written = log.left(log.size() - 1);
        QCOMPARE(filePanel(), QStringLiteral("Logging (%1 bytes):").arg(written.size()));
        // The line still open is written at Stop.
        ui().buttonLog->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray logged = file.readAll();
        QCOMPARE(logged, log);
        // Line for line the text view.
        QStringList lines;
        // Stamp and blank take 24 characters, 23 for date and time and one for the blank. Cutting
        // them off leaves what the text view shows.
        for (const QByteArray& line : logged.split('\n'))
            lines << QString::fromUtf8(line.mid(24));
        // The log ends in a line feed, so split gives one empty piece after it, which is no line.
        lines.removeLast();
        QCOMPARE(lines.join(QLatin1Char('\n')), ui().memoText->text());
    }

    void logReadsAsTheColouredTextView()
    {
        ui().buttonCRLF->click();
        ui().buttonAnsiColours->click();
        const QString path = filePath(QStringLiteral("coloured.quarnlog"));
        chooseFile(path);
        ui().buttonLog->click();
        qsizetype sent = 0;
        // The second sequence is split over two reads.
        for (const QByteArray& piece : {QByteArray("\x1b[0;32mI (5) app: up\x1b[0m\r\n\x1b[?2004h$ \x1b[1"),
                                        QByteArray("mbold\x1b[0m")}) {
            QVERIFY(pty->send(piece));
            sent += piece.size();
            QVERIFY(shown(sent));
        }
        ui().buttonLog->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Colour and mode sequences are left out of the log, including the one whose final "m"
        // came in the second read. Both lines began in the first read, so both carry its stamp
        // although "bold" arrived a second later by the test clock.
        QCOMPARE(file.readAll(), QByteArray("2026-12-16 15:06:34.123 I (5) app: up\n"
                                            "2026-12-16 15:06:34.123 $ bold\n"));
        QCOMPARE(ui().memoText->text(), QStringLiteral("I (5) app: up\n$ bold"));
    }

    void sendGoesBetweenTheKeysTypedAround()
    {
        // Reads the far end from the start, because a pseudo-terminal buffers only a little and
        // the 65536 bytes of the file would otherwise fill it and stall the send.
        FarEndReader farEnd(pty->farEnd());
        const QByteArray content = everyByteValue(256);
        const QString path = filePath(QStringLiteral("all.bin"));
        {
            // The inner scope closes the file, which flushes it, before the window opens it to
            // send.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        chooseFile(path);
        type("<");
        ui().buttonSend->click();
        QCOMPARE(ui().buttonSend->text(), QStringLiteral("Stop"));
        // Typed while the send is still open, as the caption "Stop" has just shown. The key must
        // wait behind the rest of the file and neither land inside it nor be lost.
        type(">");
        const QByteArray expected = "<" + content + ">";
        // Sizes are compared first, so the wait ends as soon as all 65538 bytes have come. The
        // contents are then compared once.
        QTRY_COMPARE_WITH_TIMEOUT(farEnd.bytes().size(), expected.size(), 20000);
        QCOMPARE(farEnd.bytes(), expected);
        // At its end the stream closes itself.
        QTRY_VERIFY(!form->sendFile);
        QCOMPARE(ui().buttonSend->text(), QStringLiteral("Send..."));
        QVERIFY(ui().buttonReceive->isEnabled() && ui().buttonLog->isEnabled());
    }

    void sendShowsItsProgress()
    {
        // Slow enough to watch: a line a few tens of milliseconds.
        FarEndReader farEnd(pty->farEnd());
        const QString path = filePath(QStringLiteral("lines.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(10, '\n')) == 10);
        }
        // Ten lines at 30 ms take about 300 ms, enough to look at the panel and the bar in the
        // middle of the send.
        ui().editSendLineDelay->setValue(30);
        chooseFile(path);
        ui().buttonSend->click();
        QTRY_VERIFY(farEnd.bytes().size() >= 3);
        const QString panel = filePanel();
        QVERIFY2(panel.startsWith(QStringLiteral("Sending (")), qPrintable(panel));
        // "Sending (" has nine characters, so the text from there up to the next blank is the
        // number of bytes sent.
        const int sent = panel.mid(9).split(QLatin1Char(' ')).first().toInt();
        // At least three bytes had already arrived, so the panel must not say fewer. Below ten
        // shows that the send was caught before its end.
        QVERIFY(sent >= 3 && sent < 10);
        // isHidden asks about the bar itself, while isVisible would also need its window to be on
        // screen.
        QVERIFY(!ui().sendProgress->isHidden());
        // The bar runs in percent: three of ten bytes make 30.
        QVERIFY(ui().sendProgress->value() >= 30 && ui().sendProgress->value() < 100);
        QTRY_VERIFY_WITH_TIMEOUT(!form->sendFile, 5000);
        // Called only to refresh the status bar, since the bar is hidden by an update after the
        // stream has ended.
        filePanel();
        QVERIFY(ui().sendProgress->isHidden());
    }

    void lineDelayHoldsLinesApart()
    {
        constexpr auto kDelay = 100ms;
        // How late the reader thread may see the line feed on a busy machine.
        constexpr auto kReadJitter = 10ms;
        FarEndReader farEnd(pty->farEnd());
        const QString path = filePath(QStringLiteral("lines.txt"));
        const QByteArray content = "first\nsecond\nthird\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        ui().editSendLineDelay->setValue(int(kDelay.count()));
        chooseFile(path);
        ui().buttonSend->click();
        QTRY_COMPARE_WITH_TIMEOUT(farEnd.bytes(), content, 5000);
        // Visits each line feed that has a byte after it, here at 5 and 12, and measures the time
        // to bytes 6 and 13. The last one, at 18, ends the loop because 19 is the size. The
        // content must end in a line feed, or indexOf would give -1 and start again at the front.
        for (qsizetype at = content.indexOf('\n'); at + 1 < content.size();
             at = content.indexOf('\n', at + 1)) {
            const auto gap = farEnd.arrival(int(at + 1)) - farEnd.arrival(int(at));
            // Only a lower bound of 90 ms is checked. A slow machine makes gaps longer, which
            // breaks no promise of the delay.
            QVERIFY2(gap >= kDelay - kReadJitter,
                     qPrintable(QStringLiteral("%1 ms after byte %2")
                                    .arg(std::chrono::duration_cast<std::chrono::milliseconds>(gap).count())
                                    .arg(at)));
        }
    }

    void stopAndDisconnectDiscardTheRest_data()
    {
        QTest::addColumn<bool>("disconnect");
        QTest::newRow("Stop") << false;
        QTest::newRow("Disconnect") << true;
    }

    void stopAndDisconnectDiscardTheRest()
    {
        QFETCH(bool, disconnect);
        FarEndReader farEnd(pty->farEnd());
        const QString path = filePath(QStringLiteral("lines.txt"));
        QByteArray content;
        // 790 bytes in 100 lines. At 20 ms a line the whole send takes about two seconds, so most
        // of it is still waiting when the test stops it after two lines.
        for (int line = 0; line < 100; ++line)
            content += "line " + QByteArray::number(line) + '\n';
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        ui().editSendLineDelay->setValue(20);
        chooseFile(path);
        ui().buttonSend->click();
        QTRY_VERIFY(farEnd.bytes().count('\n') >= 2);
        // A disconnect says the send was cut short; cutSendSaysHowMuchWentAndWhy reads that box.
        ModalResponder responder;
        if (disconnect)
            form->buttonDisconnectClick();
        else
            ui().buttonSend->click();
        QVERIFY(!form->sendFile);
        QCOMPARE(ui().buttonSend->text(), QStringLiteral("Send..."));
        // Lets bytes that were already on their way arrive before the snapshot. The 300 ms after
        // it would be time for some fifteen more lines if the send still ran.
        QTest::qWait(50);
        const QByteArray atStop = farEnd.bytes();
        QTest::qWait(300);
        QCOMPARE(farEnd.bytes(), atStop);
        // What arrived must be the unchanged beginning of the file, so stopping neither skips
        // ahead nor cuts bytes out of the middle.
        QVERIFY(content.startsWith(atStop));
        QVERIFY(atStop.size() < content.size() / 2);
        // Stop ends only the stream, while Disconnect closes the device as well.
        QCOMPARE(form->uartTerminal.IsOpen() != 0, !disconnect);
    }

    // A file goes to the device it was chosen for, or nowhere: never to whatever connects next.
    void sendBelongsToTheConnectionItWasChosenFor_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("reason");
        QTest::newRow("chosen while disconnected") << "disconnected"
                                                   << "Connect first.";
        QTest::newRow("device lost in the dialog") << "lost"
                                                   << "The device went away while the file was chosen.";
        QTest::newRow("reconnected in the dialog") << "reconnected"
                                                   << "The device went away while the file was chosen.";
    }

    void sendBelongsToTheConnectionItWasChosenFor()
    {
        QFETCH(QString, when);
        QFETCH(QString, reason);
        const QString path = filePath(QStringLiteral("image.bin"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("firmware\n") == 9);
        }
        if (when == QLatin1String("disconnected"))
            form->buttonDisconnectClick();
        // Noted inside the lambda and checked after the click, because QVERIFY returns without a
        // value and cannot stand in a lambda that returns a path.
        bool closedByWorker = false;
        // Acts out what happens to the connection while the dialog is open. It refers to locals of
        // this test, so it may run only during the click below; each row gets a new window, which
        // never sees it.
        form->chooseFile = [&](const FileDialogDefinition&) {
            if (when == QLatin1String("lost")) {
                pty->closeFarEnd();
                // Waiting here keeps events running, as an open dialog would, so the window can
                // notice the loss before the path is returned.
                closedByWorker = QTest::qWaitFor([&] { return !form->uartTerminal.IsOpen(); }, 5000);
            } else if (when == QLatin1String("reconnected")) {
                form->buttonDisconnectClick();
                // The same device at the same index is open again, yet it is a new connection, and
                // the file was chosen for the old one.
                form->uartTerminal.OpenDevice(0);
                form->StartThreads();
            }
            return path;
        };
        ModalResponder responder;
        ui().buttonSend->click();
        QTRY_COMPARE(responder.boxes.size(), 1);
        QCOMPARE(responder.texts().first(),
                 QStringLiteral("Cannot send file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason));
        QVERIFY(!form->sendFile);
        QCOMPARE(ui().buttonSend->text(), QStringLiteral("Send..."));
        if (when == QLatin1String("lost")) {
            QVERIFY(closedByWorker);
            // The far end is closed in this row, so nothing can be received from it any more.
            return;
        }
        // Connected again, nothing of the file goes out.
        if (!form->uartTerminal.IsOpen()) {
            QCOMPARE(form->uartTerminal.OpenDevice(0), ZU_STATUS(0));
            form->StartThreads();
        }
        QCOMPARE(pty->receive(300ms), QByteArray());
    }

    // Unlike a send that went whole, which ends without a word.
    void cutSendSaysHowMuchWentAndWhy_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disconnected") << false << "the connection was closed";
        QTest::newRow("device lost") << true << "the device went away";
    }

    void cutSendSaysHowMuchWentAndWhy()
    {
        QFETCH(bool, lost);
        QFETCH(QString, reason);
        const QString path = filePath(QStringLiteral("lines.txt"));
        const QByteArray content = QByteArray("a line\n").repeated(100);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        ui().editSendLineDelay->setValue(20);
        chooseFile(path);
        ui().buttonSend->click();
        QByteArray went;
        // The macro evaluates its expression again on each try, so every try appends what came in
        // the next 5 ms. The count of lines only grows, so a further evaluation after success does
        // no harm. No reader thread is used here, as one row closes the far end.
        QTRY_VERIFY((went += pty->receive(5ms)).count('\n') >= 2);
        ModalResponder responder;
        if (lost)
            pty->closeFarEnd();
        else
            form->buttonDisconnectClick();
        QTRY_COMPARE(responder.boxes.size(), 1);
        // The path is escaped because characters such as a dot have a meaning in a pattern. The
        // number of bytes sent depends on timing, so it is captured and only required to be less
        // than the 700 of the file.
        const QRegularExpression expected(
            QStringLiteral("Sending file \"%1\" stopped after (\\d+) of %2 bytes: %3\\.")
                .arg(QRegularExpression::escape(path))
                .arg(content.size())
                .arg(reason));
        const QRegularExpressionMatch match = expected.match(responder.texts().first());
        QVERIFY2(match.hasMatch(), qPrintable(responder.texts().first()));
        QVERIFY(match.captured(1).toLongLong() < content.size());
        QVERIFY(!form->sendFile);
        QCOMPARE(ui().buttonSend->text(), QStringLiteral("Send..."));
    }

    void failedWriteStopsTheStreamAndKeepsTheConnection_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("receive") << "buttonReceive";
        QTest::newRow("log") << "buttonLog";
    }

    // /dev/full answers every write with "no space".
    void failedWriteStopsTheStreamAndKeepsTheConnection()
    {
        QFETCH(QString, button);
        // The row gives the object name of the button, so one test body serves both streams.
        auto* own = form->findChild<QToolButton*>(button);
        const QString caption = own->text();
        chooseFile(QStringLiteral("/dev/full"));
        own->click();
        // Opening /dev/full succeeds, so the stream must be running before the first write fails.
        QVERIFY(form->receiveFile || form->logFile);
        ModalResponder responder;
        QVERIFY(pty->send("lost\n"));
        QTRY_COMPARE(responder.boxes.size(), 1);
        const SeenBox box = responder.boxes.first();
        QCOMPARE(box.title, QString::fromLatin1(QuarnApplication::kTitle));
        QVERIFY2(box.text.startsWith(QStringLiteral("Cannot write file \"/dev/full\". ")) &&
                     box.text.contains(QStringLiteral("space")),
                 qPrintable(box.text));
        QVERIFY(!form->receiveFile && !form->logFile);
        QCOMPARE(own->text(), caption);
        for (QToolButton* other : {ui().buttonSend, ui().buttonReceive, ui().buttonLog})
            QVERIFY(other->isEnabled());
        // The views lost nothing, and the connection goes on.
        QVERIFY(pty->send("kept\n"));
        // The text view shows both lines, so the bytes whose write failed were still displayed.
        QTRY_COMPARE(ui().memoText->text(), QStringLiteral("lost\nkept\n"));
        QVERIFY(form->uartTerminal.IsOpen());
    }

    void unreadableFileGetsTheBox_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        // A folder opens as no file.
        QTest::newRow("a folder") << QStringLiteral("/tmp") << QStringLiteral("Cannot open file \"/tmp\". ");
        // The process's own memory opens, but its first page cannot be read.
        QTest::newRow("a read that fails")
            << QStringLiteral("/proc/self/mem") << QStringLiteral("Cannot read file \"/proc/self/mem\". ");
    }

    void unreadableFileGetsTheBox()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        chooseFile(path);
        ModalResponder responder;
        ui().buttonSend->click();
        // Both rows end in one box and no stream, whether the open or the first read fails, and
        // the connection is left alone.
        QTRY_COMPARE(responder.boxes.size(), 1);
        QVERIFY2(responder.texts().first().startsWith(message), qPrintable(responder.texts().first()));
        QVERIFY(!form->sendFile);
        QCOMPARE(ui().buttonSend->text(), QStringLiteral("Send..."));
        QVERIFY(form->uartTerminal.IsOpen());
    }
};

WINDOW_TEST_MAIN(QuarnApplication, FilesTest)

#include "tst_files.moc"
