// SPDX-License-Identifier: MIT
// YMODEM through the real window on a socat pseudo-terminal pair, beside lrzsz alone on another:
// the window's Send of a file to rb, lrzsz's sb to rb, and the window's Receive of the file from
// sb. Prints each round's rate from the far end's start to the transfer's end.
#include "BenchPlatform.h"
#include "FileDialogDefinition.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "MenuEntryTag.h"
#include "PtyLine.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr int kDefaultRounds = 3;
constexpr int kYmodemRow = 3;
constexpr qint64 kTransferLimitMs = 300000;

bool waitUntil(const std::function<bool()>& done, qint64 limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void report(const char* name, qint64 size, qint64 ms, bool intact)
{
    std::printf("%-34s %8.2f MB/s %8lld ms %s\n", name, double(size) / 1e6 / (double(ms) / 1000.0),
                static_cast<long long>(ms), intact ? "" : "(file differs)");
}

// The window's button runs a transfer while the far end runs peer; the time from the peer's
// start to the button's return, or -1.
qint64 windowTransfer(TForm1& form, PtyLine& line, QToolButton* button, const QString& chosen,
                      const std::vector<std::string>& peer)
{
    form.chooseFile = [chosen](const FileDialogDefinition&) { return chosen; };
    const QString caption = button->text();
    button->click();
    QElapsedTimer clock;
    clock.start();
    if (!line.startPeer(peer) ||
        !waitUntil([&] { return button->text() == caption && !line.peer.isRunning(); }, kTransferLimitMs))
        return -1;
    return clock.elapsed();
}

// sb on one end of a second pair, rb on the other, each in its own folder.
qint64 lrzszAlone(const QString& sentPath, const QString& receivedPath)
{
    PtyLine line;
    SpawnedProcess sender;
    if (!line.isValid() || !line.startPeer({PtyLine::lrzsz("rb"), "-b"}))
        return -1;
    QElapsedTimer clock;
    clock.start();
    const QFileInfo sent(sentPath);
    if (!sender.start({PtyLine::lrzsz("sb"), "-b", sent.fileName().toStdString()}, line.ourPath(),
                      sent.path().toStdString()) ||
        line.peer.waitForExit(std::chrono::milliseconds(kTransferLimitMs)) != 0)
        return -1;
    const qint64 ms = clock.elapsed();
    QFile::rename(line.file(qPrintable(sent.fileName())), receivedPath);
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    useOffscreenUnlessSet();
    const qint64 size = (argc > 1 ? std::max(1LL, QByteArray(argv[1]).toLongLong()) : 1) * kMiB;
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : kDefaultRounds;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    PtyLine line;
    if (!line.isValid()) {
        std::fprintf(stderr, "could not make a socat pseudo-terminal pair\n");
        return 1;
    }
    qputenv("ZUKQIO_PORTS", QByteArray::fromStdString(line.ourPath()));
    TForm1 form;
    if (form.uartList.EnumerateDevices() == 0)
        return 1;
    // Named as the application menu names it.
    QAction entry(form.DeviceCaption(form.uartList, 0));
    entry.setData(MenuEntryTag{0, true}.encode());
    form.menuButtonBigMenuSubItemClick(&entry);
    if (!waitUntil([&form] { return form.uartTerminal.IsOpen() != 0; }, 5000)) {
        std::fprintf(stderr, "could not connect to the pseudo-terminal\n");
        return 1;
    }
    form.ui->menuFilePage->trigger();
    form.ui->listFileProtocol->setCurrentIndex(kYmodemRow);

    QTemporaryDir ours;
    QTemporaryDir theirs;
    QByteArray data(size, Qt::Uninitialized);
    for (char& c : data)
        c = char(QRandomGenerator::global()->generate());
    const QString sentPath = ours.filePath(QStringLiteral("firmware.bin"));
    // sb sends image.bin from the line's folder, where rb writes the firmware.bin it is sent.
    if (!writeFile(sentPath, data) || !line.write("image.bin", data)) {
        std::fprintf(stderr, "could not write the file to send\n");
        return 1;
    }
    std::printf("YMODEM, %lld bytes, %d rounds\n", static_cast<long long>(size), rounds);
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(line.file("firmware.bin"));
        const qint64 sendMs =
            windowTransfer(form, line, form.ui->buttonSend, sentPath, {PtyLine::lrzsz("rb"), "-b"});
        const bool sendIntact = contents(line.file("firmware.bin")) == data;
        const QString lrzszCopy = theirs.filePath(QStringLiteral("got.bin"));
        QFile::remove(lrzszCopy);
        const qint64 aloneMs = lrzszAlone(sentPath, lrzszCopy);
        QDir received(theirs.filePath(QStringLiteral("window")));
        received.removeRecursively();
        QDir().mkpath(received.path());
        const qint64 receiveMs = windowTransfer(form, line, form.ui->buttonReceive, received.path(),
                                                {PtyLine::lrzsz("sb"), "-b", "image.bin"});
        if (sendMs < 0 || aloneMs < 0 || receiveMs < 0) {
            std::fprintf(stderr, "a transfer did not finish\n");
            return 1;
        }
        report("window Send to rb", size, sendMs, sendIntact);
        report("sb to rb (lrzsz alone)", size, aloneMs, contents(lrzszCopy) == data);
        report("window Receive from sb", size, receiveMs,
               contents(received.filePath(QStringLiteral("image.bin"))) == data);
    }
    return 0;
}
