// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FileSender.h"
#include "FormquarnUi.h"
#include "LogWriter.h"
#include "QuarnApplication.h"
#include "Quarnthread.h"
#include "ReceiveCapture.h"
#include "RibbonPager.h"
#include "TransmitQueue.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QToolButton>

void TForm1::menuFilePageClick()
{
    const bool on = ui->menuFilePage->isChecked();
    if (!on) {
        for (std::unique_ptr<QFile>* stream : {&receiveFile, &sendFile, &logFile})
            StopFileStream(*stream);
    }
    ui->tbPager->setPageTitle(ui->pageNextRelease,
                              on ? QStringLiteral("File") : QStringLiteral("Next Release"));
    ui->tbPager->setPageReachable(ui->pageNextRelease, on);
    const bool streamOpen = receiveFile || sendFile || logFile;
    for (QToolButton* button : {ui->buttonSend, ui->buttonReceive, ui->buttonLog})
        button->setEnabled(on && !streamOpen);
}

void TForm1::StopFileStream(std::unique_ptr<QFile>& stream)
{
    if (!stream)
        return;
    // The button of an open stream stops it.
    if (&stream == &sendFile)
        buttonSendClick();
    else if (&stream == &receiveFile)
        buttonReceiveClick();
    else
        buttonLogClick();
}

void TForm1::BeginFileStream(std::unique_ptr<QFile>& stream)
{
    // Without the File page the streams only open and close their files.
    if (!ui->menuFilePage->isChecked())
        return;
    if (&stream == &receiveFile) {
        receiveCapture = std::make_unique<ReceiveCapture>(*stream);
    } else if (&stream == &logFile) {
        logWriter = std::make_unique<LogWriter>(*stream);
        RestartLogEscapes();
    } else {
        fileSender =
            std::make_unique<FileSender>(*stream, std::chrono::milliseconds(ui->editSendLineDelay->value()),
                                         std::chrono::milliseconds(ui->editSendCharDelay->value()));
        // Queued: the send may end in the call, and the sender with it.
        connect(fileSender.get(), &FileSender::resumed, this, &TForm1::FeedTransmitBuffer,
                Qt::QueuedConnection);
        typedBeforeSend = transmitQueue->size();
        FeedTransmitBuffer();
    }
}

void TForm1::EndFileStream(std::unique_ptr<QFile>& stream)
{
    if (&stream == &logFile && logWriter && !logWriter->finish())
        ReportFileFailure(*stream, QStringLiteral("write"));
    receiveCapture.reset();
    logWriter.reset();
    if (&stream == &sendFile && fileSender) {
        fileSender.reset();
        typedBeforeSend = 0;
        // What was typed during the send waited for it.
        QMetaObject::invokeMethod(this, &TForm1::FeedTransmitBuffer, Qt::QueuedConnection);
    }
}

void TForm1::RestartLogEscapes()
{
    if (logWriter && !logWriter->takeOutEscapes(ansiFilter != nullptr))
        FileStreamFailed(logFile, QStringLiteral("write"));
}

void TForm1::FileStreamFailed(std::unique_ptr<QFile>& stream, const QString& verb)
{
    ReportFileFailure(*stream, verb);
    // A file that failed once is not written again, not even a line end at the stop.
    receiveCapture.reset();
    logWriter.reset();
    StopFileStream(stream);
}

void TForm1::ReportFileFailure(const QFile& file, const QString& verb)
{
    // Shown once the current call is over: a failure met while a block is on its way to the views
    // must not hold the block up.
    const QString message = QStringLiteral("Cannot %1 file \"%2\". %3")
                                .arg(verb, QDir::toNativeSeparators(file.fileName()), file.errorString());
    QMetaObject::invokeMethod(
        this, [message] { QuarnApplication::showFailure(message); }, Qt::QueuedConnection);
}

void TForm1::ReceiveBlock(const ReceivedBlock& block)
{
    // The files take each block before the views, so nothing that holds the views back delays them.
    if (receiveCapture && !receiveCapture->write(block.bytes, block.count))
        FileStreamFailed(receiveFile, QStringLiteral("write"));
    if (logWriter && !logWriter->write(block.bytes, block.count, useCrLf != 0, block.readAt))
        FileStreamFailed(logFile, QStringLiteral("write"));
    DisplayReceived(block.bytes, block.count, block.readAt);
}

std::uint32_t TForm1::TransmitBuffered() const
{
    return outThread ? static_cast<std::uint32_t>(kTransferBufferSize) - outThread->Room() : 0;
}

qint64 TForm1::SendFileSent() const
{
    if (!fileSender)
        return sendFile ? sendFile->pos() : 0;
    return fileSender->sent(TransmitBuffered());
}

void TForm1::FeedTransmitBuffer()
{
    if (!outThread)
        return;
    // Bytes typed before a send go first, the file next, bytes typed during it after the file.
    qsizetype ahead = fileSender ? typedBeforeSend : transmitQueue->size();
    while (ahead > 0) {
        const QByteArrayView piece =
            transmitQueue->front().first(std::min(ahead, transmitQueue->front().size()));
        // One push per queued piece: a long paste pays one lock and one wake-up per buffer's worth.
        const std::uint32_t stored = outThread->PushBytes(
            reinterpret_cast<const std::uint8_t*>(piece.data()), static_cast<std::uint32_t>(piece.size()));
        transmitQueue->drop(stored);
        ahead -= stored;
        if (fileSender)
            typedBeforeSend -= stored;
        if (stored < piece.size())
            return;
    }
    if (!fileSender)
        return;
    std::uint8_t piece[kTransferBufferSize];
    const qint64 length = fileSender->take(piece, outThread->Room(), TransmitBuffered());
    if (length < 0) {
        FileStreamFailed(sendFile, QStringLiteral("read"));
        return;
    }
    // Only this thread fills the buffer, so the room found above is still there.
    outThread->PushBytes(piece, static_cast<std::uint32_t>(length));
    if (fileSender->done(TransmitBuffered()))
        StopFileStream(sendFile);
}
