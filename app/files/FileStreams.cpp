// SPDX-License-Identifier: MIT
#include "FileStreams.h"

#include "FileSender.h"
#include "LogWriter.h"
#include "OutsideFile.h"
#include "OutsideText.h"
#include "QuarnApplication.h"
#include "ReceiveCapture.h"
#include "SendPath.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace {

QString fileState(const char* verb, qint64 bytes)
{
    return QStringLiteral("%1 (%2 bytes):").arg(QLatin1String(verb)).arg(static_cast<quint64>(bytes));
}

} // namespace

FileStreams::FileStreams(std::unique_ptr<QFile>& sendFile, std::unique_ptr<QFile>& receiveFile,
                         std::unique_ptr<QFile>& logFile, SendPath& sendPath, const int& useCrLf)
    : sendFile(sendFile), receiveFile(receiveFile), logFile(logFile), sendPath(sendPath), useCrLf(useCrLf)
{
    connect(&sendPath, &SendPath::sourceFailed, this,
            [this] { failed(FileKind::Send, QStringLiteral("read")); });
    connect(&sendPath, &SendPath::sourceDone, this, [this] { emit stopNeeded(FileKind::Send); });
}

FileStreams::~FileStreams() = default;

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

void FileStreams::open(FileKind kind, const QString& path)
{
    // A sent file is only read; the other two replace what the file held.
    const QIODevice::OpenMode mode =
        kind == FileKind::Send ? QIODevice::ReadOnly
                               : QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered;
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
    if (!movement.on)
        return;
    switch (kind) {
    case FileKind::Receive:
        receiveCapture = std::make_unique<ReceiveCapture>(*receiveFile);
        break;
    case FileKind::Log:
        logWriter = std::make_unique<LogWriter>(*logFile);
        restartLogEscapes(logEscapesOut);
        break;
    case FileKind::Send:
        fileSender = std::make_unique<FileSender>(*sendFile, movement.lineDelay, movement.charDelay);
        // Queued: the send may end in the call, and the sender with it.
        connect(fileSender.get(), &FileSender::resumed, &sendPath, &SendPath::feed, Qt::QueuedConnection);
        sendPath.beginSource(*fileSender);
        break;
    }
}

void FileStreams::close(FileKind kind)
{
    if (kind == FileKind::Log && logWriter && !logWriter->finish())
        reportFailure(*logFile, QStringLiteral("write"));
    receiveCapture.reset();
    logWriter.reset();
    if (kind == FileKind::Send && fileSender) {
        sendPath.endSource();
        fileSender.reset();
    }
    file(kind).reset();
}

void FileStreams::received(const ReceivedBlock& block)
{
    if (receiveCapture && !receiveCapture->write(block.bytes, block.count))
        failed(FileKind::Receive, QStringLiteral("write"));
    if (logWriter && !logWriter->write(block.bytes, block.count, useCrLf != 0, block.readAt))
        failed(FileKind::Log, QStringLiteral("write"));
}

void FileStreams::restartLogEscapes(bool takeOut)
{
    logEscapesOut = takeOut;
    if (logWriter && !logWriter->takeOutEscapes(takeOut))
        failed(FileKind::Log, QStringLiteral("write"));
}

void FileStreams::failed(FileKind kind, const QString& verb)
{
    reportFailure(*file(kind), verb);
    // A file that failed once is not written again, not even a line end at the stop.
    receiveCapture.reset();
    logWriter.reset();
    emit stopNeeded(kind);
}

void FileStreams::reportFailure(const QFile& failedFile, const QString& verb)
{
    // Shown once the current call is over: a failure met while a block is on its way to the views
    // must not hold the block up.
    const QString message =
        QStringLiteral("Cannot %1 file \"%2\". %3")
            .arg(verb, OutsideText::shown(QDir::toNativeSeparators(failedFile.fileName())),
                 failedFile.errorString());
    QMetaObject::invokeMethod(
        this, [message] { QuarnApplication::showFailure(message); }, Qt::QueuedConnection);
}

qint64 FileStreams::sent() const
{
    if (!fileSender)
        return sendFile ? sendFile->pos() : 0;
    return fileSender->sent(sendPath.inBuffer());
}

FileStreams::Status FileStreams::status() const
{
    if (receiveFile)
        return {fileState("Receiving", receiveFile->pos()), receiveFile->fileName()};
    if (sendFile)
        return {fileState("Sending", sent()), sendFile->fileName()};
    if (logFile)
        return {fileState("Logging", logFile->pos()), logFile->fileName()};
    return {QStringLiteral("No File"), QString()};
}

std::optional<int> FileStreams::sendProgress() const
{
    if (!fileSender || !sendFile)
        return std::nullopt;
    const qint64 size = sendFile->size();
    return size > 0 ? static_cast<int>(sent() * 100 / size) : 100;
}
