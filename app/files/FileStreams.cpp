// SPDX-License-Identifier: MIT
#include "FileStreams.h"

#include "FileSender.h"
#include "LogWriter.h"
#include "ModemFileSink.h"
#include "ModemFileSource.h"
#include "ModemReceiver.h"
#include "ModemSender.h"
#include "ModemTransfer.h"
#include "OutsideFile.h"
#include "OutsideText.h"
#include "QuarnApplication.h"
#include "ReceiveCapture.h"
#include "SendPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <utility>

namespace {

// Runs the send, receive and log streams over files that their owner keeps. open() gets the file
// or folder ready and stores the protocol, begin() then attaches what moves the data, and close()
// takes that down before it lets the file go. Raw streams use a capture, a log writer or a paced
// sender on the send path, while the other protocols run a ModemTransfer. A failure while data
// moves is shown from the event queue, and stopNeeded asks the owner to stop the stream.
QString fileState(const char* verb, qint64 bytes)
{
    return QStringLiteral("%1 (%2 bytes):").arg(QLatin1String(verb)).arg(static_cast<quint64>(bytes));
}

} // namespace

FileStreams::FileStreams(std::unique_ptr<QFile>& sendFile, std::unique_ptr<QFile>& receiveFile,
                         std::unique_ptr<QFile>& logFile, SendPath& sendPath, ReceiveRoute& route,
                         const int& useCrLf)
    : sendFile(sendFile), receiveFile(receiveFile), logFile(logFile), sendPath(sendPath), route(route),
      useCrLf(useCrLf)
{
    connect(&sendPath, &SendPath::sourceFailed, this,
            [this] { failed(FileKind::Send, QStringLiteral("read")); });
    // A transfer tells its own end, once the far end has had its last word.
    connect(&sendPath, &SendPath::sourceDone, this, [this] {
        if (!transfer)
            emit stopNeeded(FileKind::Send);
    });
}

// Defined here because the header only declares the types its unique_ptrs hold, and deleting them
// needs the full types.
FileStreams::~FileStreams() = default;

// Gives the owner's own pointer, not a copy, so open() can fill it and close() can empty it. The
// method can be const since the members are references.
std::unique_ptr<QFile>& FileStreams::file(FileKind kind) const
{
    switch (kind) {
    case FileKind::Send:
        return sendFile;
    case FileKind::Receive:
        return receiveFile;
    case FileKind::Log:
        break;
    }
    return logFile;
}

void FileStreams::open(FileKind kind, const QString& path, FileProtocol protocol)
{
    // A log is written raw whatever protocol the caller passes.
    this->protocol = kind == FileKind::Log ? FileProtocol::Raw : protocol;
    if (kind == FileKind::Receive && receivesIntoFolder(protocol)) {
        const QFileInfo info(path);
        if (!info.isDir() || !info.isWritable())
            throw std::runtime_error(QStringLiteral("Cannot write into folder \"%1\".")
                                         .arg(OutsideText::shown(QDir::toNativeSeparators(path)))
                                         .toLocal8Bit()
                                         .toStdString());
        // No file is opened for a folder. folderKind stands in for it, so isOpen() and anyOpen()
        // still report the stream as open.
        folder = path;
        folderKind = kind;
        return;
    }
    // A sent file is only read; the other two replace what the file held.
    const QIODevice::OpenMode mode =
        kind == FileKind::Send ? QIODevice::ReadOnly
                               : QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered;
    // Opened in a local first: if this throws, the owner's pointer still holds what it held
    // before.
    auto opened = std::make_unique<OutsideFile>();
    if (!opened->openWithoutWaiting(path, mode)) {
        const QString verb = kind == FileKind::Send ? QStringLiteral("open") : QStringLiteral("create");
        throw std::runtime_error(
            QStringLiteral("Cannot %1 file \"%2\". %3")
                .arg(verb, OutsideText::shown(QDir::toNativeSeparators(path)), opened->errorString())
                .toLocal8Bit()
                .toStdString());
    }
    file(kind) = std::move(opened);
}

void FileStreams::checkSendTarget(const QString& path, std::optional<std::uint64_t> whenChosen,
                                  std::optional<std::uint64_t> now)
{
    // Only the same connection at both moments passes. Chosen under 3 with 4 serving now, or none,
    // means the device went away; none at the choice fails even if now is none too, and asks to
    // connect first.
    if (whenChosen && whenChosen == now)
        return;
    const QString why = whenChosen ? QStringLiteral("The device went away while the file was chosen.")
                                   : QStringLiteral("Connect first.");
    throw std::runtime_error(QStringLiteral("Cannot send file \"%1\". %2")
                                 .arg(OutsideText::shown(QDir::toNativeSeparators(path)), why)
                                 .toLocal8Bit()
                                 .toStdString());
}

void FileStreams::begin(FileKind kind, const Movement& movement)
{
    // The file stays open with nothing attached, so received() passes it by.
    if (!movement.on)
        return;
    switch (kind) {
    case FileKind::Receive:
        if (protocol != FileProtocol::Raw)
            return beginTransfer(kind);
        receiveCapture = std::make_unique<ReceiveCapture>(*receiveFile);
        break;
    case FileKind::Log:
        logWriter = std::make_unique<LogWriter>(*logFile);
        // The setting may have changed while no log was open, so the new writer is given the
        // remembered one before its first block.
        restartLogEscapes(logEscapesOut);
        break;
    case FileKind::Send:
        if (protocol != FileProtocol::Raw)
            return beginTransfer(kind);
        fileSender = std::make_unique<FileSender>(*sendFile, movement.lineDelay, movement.charDelay);
        // Queued: the send may end in the call, and the sender with it.
        connect(fileSender.get(), &FileSender::resumed, &sendPath, &SendPath::feed, Qt::QueuedConnection);
        sendPath.beginSource(*fileSender);
        break;
    }
}

void FileStreams::beginTransfer(FileKind kind)
{
    // Raw is the one protocol that maps to none, and begin() does not come here with it, so there
    // is a value to take.
    const ModemProtocol modem = *modemProtocol(protocol);
    std::unique_ptr<ModemEngine> engine;
    QString text;
    if (kind == FileKind::Send) {
        // A set modemSource also marks the transfer as a send: tellEnd(), close() and status()
        // tell the direction by it.
        modemSource = std::make_unique<ModemFileSource>(*sendFile);
        const QString name = QFileInfo(sendFile->fileName()).fileName();
        engine = std::make_unique<ModemSender>(modem, name.toStdString(), std::uint64_t(sendFile->size()),
                                               *modemSource);
        text = QStringLiteral("sending %1, %2 bytes").arg(name).arg(sendFile->size());
    } else {
        if (folderKind) {
            modemSink = std::make_unique<ModemFileSink>(folder);
            // Each file of the batch is told as it is complete.
            modemSink->completed = [this](const QString& path, qint64 bytes) {
                emit notice(noticeLine(
                    QStringLiteral("received %1, %2 bytes").arg(QFileInfo(path).fileName()).arg(bytes)));
            };
        } else {
            modemSink = std::make_unique<ModemFileSink>(*receiveFile);
        }
        engine = std::make_unique<ModemReceiver>(modem, *modemSink);
        text = QStringLiteral("receiving into %1").arg(QDir::toNativeSeparators(modemSink->path()));
    }
    // Sent out before the transfer exists, so the line of its start comes ahead of any line about
    // its files or its end.
    emit notice(noticeLine(text));
    transfer = std::make_unique<ModemTransfer>(std::move(engine), sendPath, route);
    connect(transfer.get(), &ModemTransfer::ended, this, [this, kind] {
        // Told at once, ahead of the far end's next words.
        tellEnd();
        // Queued: the stop ends the transfer, whose call is still running.
        QMetaObject::invokeMethod(
            this, [this, kind] { emit stopNeeded(kind); }, Qt::QueuedConnection);
    });
}

QString FileStreams::noticeLine(const QString& text) const
{
    // Names of files, and the far end's reasons, are outside text.
    return QStringLiteral("[%1: %2]")
        .arg(QLatin1String(modemProtocolName(*modemProtocol(protocol))), OutsideText::shown(text));
}

// Reached both from the transfer's ended signal and from endTransfer(); the flag lets only the
// first of them speak. It reads the engine through transfer, which must still be there.
void FileStreams::tellEnd()
{
    if (std::exchange(endTold, true))
        return;
    const ModemEngine& engine = transfer->engine();
    const bool sending = modemSource != nullptr;
    const QString retries = QStringLiteral("%1 retries").arg(engine.retries());
    QString text;
    switch (engine.state()) {
    case ModemEngine::State::Finished:
        if (sending)
            text = QStringLiteral("sent %1, %2 bytes, %3")
                       .arg(QFileInfo(sendFile->fileName()).fileName())
                       .arg(engine.bytes())
                       .arg(retries);
        else if (folderKind)
            text = QStringLiteral("batch complete, %1").arg(retries);
        else
            text = QStringLiteral("received %1, %2 bytes, %3")
                       .arg(QFileInfo(receiveFile->fileName()).fileName())
                       .arg(receiveFile->size())
                       .arg(retries);
        break;
    case ModemEngine::State::Failed: {
        // The queued call takes its own copy of the reason, as the engine may be gone by the time
        // the box is shown.
        const QString why = QString::fromStdString(engine.failure());
        text = QStringLiteral("failed after %1 bytes, %2: %3").arg(engine.bytes()).arg(retries, why);
        // What was received so far stays in its file.
        QMetaObject::invokeMethod(
            this, [why] { QuarnApplication::showFailure(why); }, Qt::QueuedConnection);
        break;
    }
    // Still running here means that the stream is being closed before the transfer came to its own
    // end.
    case ModemEngine::State::Running:
    case ModemEngine::State::Stopped:
        text = QStringLiteral("stopped after %1 bytes, %2").arg(engine.bytes()).arg(retries);
        break;
    }
    emit notice(noticeLine(text));
}

void FileStreams::endTransfer()
{
    // Has to come first: the line is made from the engine, the source and the files, and the steps
    // below drop the first two.
    tellEnd();
    // A stop still running tells the far end.
    transfer.reset();
    // Cleared for the next transfer, whose end would otherwise go untold.
    endTold = false;
    // The engine was built on a reference to its source or sink, so these go only after the
    // transfer that owns it.
    modemSource.reset();
    modemSink.reset();
}

void FileStreams::close(FileKind kind)
{
    // Done ahead of the rest, since the source or sink may refer to the file that is let go at the
    // end.
    if (transfer && (kind == FileKind::Send) == (modemSource != nullptr))
        endTransfer();
    if (folderKind == kind) {
        folderKind.reset();
        folder.clear();
    }
    // The last write can fail too, and it is reported while logFile still has its name and error.
    // After an earlier failure logWriter is already null, so nothing is told twice.
    if (kind == FileKind::Log && logWriter && !logWriter->finish())
        reportFailure(*logFile, QStringLiteral("write"));
    receiveCapture.reset();
    logWriter.reset();
    if (kind == FileKind::Send && fileSender) {
        // The send path was given a reference to the sender and has to let go of it before the
        // sender is destroyed.
        sendPath.endSource();
        fileSender.reset();
    }
    // The file goes last, after what refers to it. For a folder the pointer is empty and this does
    // nothing.
    file(kind).reset();
}

void FileStreams::cancelTransfer()
{
    // The transfer object stays in place after this; close() is what takes it down, through
    // endTransfer().
    if (transfer)
        transfer->cancel();
}

void FileStreams::cutSend(bool deviceLost)
{
    // Only a raw send has a FileSender. How a protocol transfer ended is told by tellEnd().
    if (!fileSender)
        return;
    // The count comes from the sender, so this has to run before close() drops it.
    const qint64 went = sent();
    const qint64 size = sendFile->size();
    if (went >= size)
        return;
    const QString message = QStringLiteral("Sending file \"%1\" stopped after %2 of %3 bytes: %4.")
                                .arg(OutsideText::shown(QDir::toNativeSeparators(sendFile->fileName())))
                                .arg(went)
                                .arg(size)
                                .arg(deviceLost ? QStringLiteral("the device went away")
                                                : QStringLiteral("the connection was closed"));
    showLater(message);
}

void FileStreams::received(const ReceivedBlock& block)
{
    // A null writer means that its stream is not moving data. The capture gets the block's bytes
    // alone, while the log also gets the time they were read and useCrLf as it is now, so a change
    // of it counts from the next block on.
    if (receiveCapture && !receiveCapture->write(block.bytes, block.count))
        failed(FileKind::Receive, QStringLiteral("write"));
    if (logWriter && !logWriter->write(block.bytes, block.count, useCrLf != 0, block.readAt))
        failed(FileKind::Log, QStringLiteral("write"));
}

void FileStreams::restartLogEscapes(bool takeOut)
{
    logEscapesOut = takeOut;
    // The switch can itself write a sequence held back until now, so it can fail as any write
    // does.
    if (logWriter && !logWriter->takeOutEscapes(takeOut))
        failed(FileKind::Log, QStringLiteral("write"));
}

void FileStreams::failed(FileKind kind, const QString& verb)
{
    // The message is built first, while the file is surely there: a slot on stopNeeded may close
    // the stream within the emit, which is why that comes last.
    reportFailure(*file(kind), verb);
    // A file that failed once is not written again, not even a line end at the stop.
    receiveCapture.reset();
    logWriter.reset();
    emit stopNeeded(kind);
}

void FileStreams::reportFailure(const QFile& failedFile, const QString& verb)
{
    // The text is put together now, not when it is shown, because the file may be closed by then.
    showLater(QStringLiteral("Cannot %1 file \"%2\". %3")
                  .arg(verb, OutsideText::shown(QDir::toNativeSeparators(failedFile.fileName())),
                       failedFile.errorString()));
}

void FileStreams::showLater(const QString& message)
{
    // Once the current call is over: a failure met while a block is on its way to the views must
    // not hold the block up, nor one met as the connection ends hold up its end.
    QMetaObject::invokeMethod(
        this, [message] { QuarnApplication::showFailure(message); }, Qt::QueuedConnection);
}

qint64 FileStreams::sent() const
{
    // Without a sender the read position is the best count there is, and 0 with no file.
    if (!fileSender)
        return sendFile ? sendFile->pos() : 0;
    // The sender is told what still waits in the transmit buffer, so that bytes handed out but not
    // yet taken by the device are left out.
    return fileSender->sent(sendPath.inBuffer());
}

FileStreams::Status FileStreams::status() const
{
    // Asked first, as a receive into a folder has no receiveFile, and a protocol send has no
    // FileSender to count by. Of the plain files, receive goes before send and send before log.
    if (transfer) {
        const char* verb = modemSource ? "Sending" : "Receiving";
        return {fileState(verb, qint64(transfer->engine().bytes())),
                modemSource ? sendFile->fileName() : modemSink->path()};
    }
    if (receiveFile)
        return {fileState("Receiving", receiveFile->pos()), receiveFile->fileName()};
    if (sendFile)
        return {fileState("Sending", sent()), sendFile->fileName()};
    if (logFile)
        return {fileState("Logging", logFile->pos()), logFile->fileName()};
    return {QStringLiteral("No File"), QString()};
}

std::optional<int> FileStreams::progress() const
{
    if (transfer) {
        const ModemEngine& engine = transfer->engine();
        // The size may be unknown, and then there is no percentage to give.
        if (!engine.size())
            return std::nullopt;
        // An empty file counts as complete, which also avoids dividing by zero.
        return *engine.size() > 0 ? static_cast<int>(engine.bytes() * 100 / *engine.size()) : 100;
    }
    if (!fileSender || !sendFile)
        return std::nullopt;
    const qint64 size = sendFile->size();
    // Rounded down, so 100 is not shown early: 2047 of 2048 bytes is 99.
    return size > 0 ? static_cast<int>(sent() * 100 / size) : 100;
}
