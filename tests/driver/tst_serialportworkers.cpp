// SPDX-License-Identifier: MIT
// The program's channel and workers on a pseudo-terminal named in ZUKQIO_PORTS: bytes both ways,
// and a far end that goes away makes the receive worker close the channel on its own.
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "PseudoTerminal.h"
#include "Quarnthread.h"
#include "TerminalView.h"

#include <QClipboard>
#include <QtTest>

#include <chrono>
#include <memory>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr qsizetype kPasteSize = 64 * 1024;
// Generous: a disconnect waits for at most one wait of the library in each worker.
constexpr qint64 kDisconnectBoundMilliseconds = 100;
// Only tells a paste that returns from one that waits for the line.
constexpr qint64 kPasteBoundMilliseconds = 500;

// Numbered lines, so a lost, doubled or swapped piece shows.
QByteArray pasteText()
{
    QByteArray text;
    for (int line = 0; text.size() < kPasteSize; ++line)
        text += QByteArray::number(line).rightJustified(7, '0') + '\n';
    text.truncate(kPasteSize);
    return text;
}

} // namespace

class SerialPortWorkersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PseudoTerminal> pty;
    std::unique_ptr<TForm1> form;

    void connectPort()
    {
        QVERIFY(form->uartTerminal.EnumerateDevices() >= 1);
        const OwnedText description = form->uartTerminal.GetDescription(0);
        QCOMPARE(QByteArray(description.get()), pty->portPath());
        QCOMPARE(form->uartTerminal.OpenDevice(0), ZU_STATUS(0));
        form->StartThreads();
    }

    void type(char key)
    {
        QChar character = QLatin1Char(key);
        form->memoTextKeyPress(character);
    }

    void paste(const QByteArray& text)
    {
        form->localEcho = 0;
        QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
        QElapsedTimer timer;
        timer.start();
        form->buttonPasteClick();
        QVERIFY(timer.elapsed() < kPasteBoundMilliseconds);
    }

private slots:
    void init()
    {
        pty = std::make_unique<PseudoTerminal>();
        QVERIFY(pty->isValid());
        qputenv("ZUKQIO_PORTS", pty->portPath());
        form = std::make_unique<TForm1>();
        connectPort();
    }

    void cleanup()
    {
        form->StopThreads();
        form->uartTerminal.CloseDevice();
        form.reset();
        pty.reset();
        qunsetenv("ZUKQIO_PORTS");
    }

    void bytesReachTheViewAndTheFarEnd()
    {
        QVERIFY(pty->send("from the far end"));
        QTRY_COMPARE(form->ui->memoText->text(), QStringLiteral("from the far end"));
        for (const char byte : QByteArray("typed"))
            QCOMPARE(form->outThread->PushByte(std::uint8_t(byte)), 0);
        QByteArray got;
        QTRY_COMPARE(got += pty->receive(10ms), QByteArray("typed"));
    }

    void pasteIntoAPausingFarEndArrivesWholeBetweenTypedKeys()
    {
        const QByteArray text = pasteText();
        type('<');
        paste(text);
        type('>');
        // The far end stops reading for a while, as a line held by flow control does; the
        // window goes on meanwhile.
        QTest::qWait(2000);
        QByteArray got;
        QTRY_COMPARE_WITH_TIMEOUT((got += pty->receive(50ms)).size(), text.size() + 2, 20000);
        QCOMPARE(got, '<' + text + '>');
    }

    void disconnectDuringAPasteIsPromptAndDropsTheRest()
    {
        const QByteArray text = pasteText();
        paste(text);
        // A far end that reads slowly.
        QByteArray got;
        for (int i = 0; i < 10; ++i) {
            QTest::qWait(20);
            char chunk[256];
            const ssize_t n = ::read(pty->farEnd(), chunk, sizeof chunk);
            if (n > 0)
                got.append(chunk, n);
        }
        QElapsedTimer timer;
        timer.start();
        form->buttonDisconnectClick();
        QVERIFY2(timer.elapsed() < kDisconnectBoundMilliseconds,
                 qPrintable(QString::number(timer.elapsed())));
        got += pty->receive(100ms);
        QVERIFY(got.size() < text.size());
        QVERIFY(text.startsWith(got));
        // Nothing of the paste waits for the next connection.
        connectPort();
        type('z');
        QByteArray next;
        QTRY_COMPARE(next += pty->receive(50ms), QByteArray("z"));
        QCOMPARE(pty->receive(200ms), QByteArray());
    }

    void farEndGoneClosesTheChannel()
    {
        pty->closeFarEnd();
        QTRY_VERIFY(!form->uartTerminal.IsOpen());
        QCOMPARE(form->uartTerminal.CloseDevice(), ZU_STATUS(2));
        // The port can be listed and opened again once it is back.
        pty = std::make_unique<PseudoTerminal>();
        qputenv("ZUKQIO_PORTS", pty->portPath());
        form->StopThreads();
        QVERIFY(form->uartTerminal.EnumerateDevices() >= 1);
        QCOMPARE(form->uartTerminal.OpenDevice(0), ZU_STATUS(0));
    }
};

QTEST_MAIN(SerialPortWorkersTest)
#include "tst_serialportworkers.moc"
