// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FileDialogDefinition.h"
#include "FormquarnUi.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <initializer_list>
#include <stdexcept>

namespace {

// The file texts are rebuilt once the count passes this, so on every 51st refresh only; the device
// panels on each one.
constexpr std::int32_t kCallsBetweenFileRefreshes = 50;

// Refreshes run on every timer tick: a panel whose text stays the same must not relayout or repaint.
void showText(QLabel* panel, const QString& text)
{
    if (panel->text() != text)
        panel->setText(text);
}

QString fileState(const char* verb, qint64 bytes)
{
    return QStringLiteral("%1 (%2 bytes):").arg(QLatin1String(verb)).arg(static_cast<quint64>(bytes));
}

// One file button: opens its stream from the dialog's choice, or closes it again. While a stream is
// open the other buttons are disabled, so at most one stream is open at a time.
void toggleFile(TForm1& form, std::unique_ptr<QFile>& stream, QToolButton* button, const QString& caption,
                const FileDialogDefinition& dialog, QIODevice::OpenMode mode,
                std::initializer_list<QToolButton*> others)
{
    if (!stream) {
        const QString path = form.chooseFile(dialog);
        if (!path.isEmpty()) {
            auto file = std::make_unique<QFile>(path);
            if (!file->open(mode)) {
                const QString verb =
                    mode.testFlag(QIODevice::Truncate) ? QStringLiteral("create") : QStringLiteral("open");
                throw std::runtime_error(QStringLiteral("Cannot %1 file \"%2\". %3")
                                             .arg(verb, QDir::toNativeSeparators(path), file->errorString())
                                             .toLocal8Bit()
                                             .toStdString());
            }
            stream = std::move(file);
            for (QToolButton* other : others)
                other->setEnabled(false);
            button->setText(QStringLiteral("Stop"));
            form.BeginFileStream(stream);
        }
    } else {
        form.EndFileStream(stream);
        stream.reset();
        for (QToolButton* other : others)
            other->setEnabled(true);
        button->setText(caption);
    }
    form.UpdateStatusBar();
}

} // namespace

void TForm1::UpdateStatusBar()
{
    // A refresh follows every change of what the panels show, so the timer must watch again.
    WakeTimer1();
    std::uint32_t index = 0;
    showText(ui->statusPanels[1], uartTerminal.GetOpenIndex(index) == 1 ? DeviceCaption(uartTerminal, index)
                                                                        : IdleTerminalText());
    showText(ui->statusPanels[3], uartBoard.GetOpenIndex(index) == 1 ? DeviceCaption(uartBoard, index)
                                                                     : QStringLiteral("disconnected"));
    if (statusCalls > kCallsBetweenFileRefreshes) {
        statusCalls = 0;
        if (receiveFile) {
            showText(ui->statusPanels[4], fileState("Receiving", receiveFile->pos()));
            showText(ui->statusPanels[5], receiveFile->fileName());
        } else if (sendFile) {
            showText(ui->statusPanels[4], fileState("Sending", SendFileSent()));
            showText(ui->statusPanels[5], sendFile->fileName());
        } else if (logFile) {
            showText(ui->statusPanels[4], fileState("Logging", logFile->pos()));
            showText(ui->statusPanels[5], logFile->fileName());
        } else {
            showText(ui->statusPanels[4], QStringLiteral("No File"));
            showText(ui->statusPanels[5], QString());
        }
        ShowSendProgress();
    }
    ++statusCalls;
}

void TForm1::ShowSendProgress()
{
    QProgressBar* bar = ui->sendProgress;
    if (!fileSender || !sendFile) {
        if (!bar->isHidden())
            bar->hide();
        return;
    }
    const qint64 size = sendFile->size();
    const int percent = size > 0 ? static_cast<int>(SendFileSent() * 100 / size) : 100;
    if (bar->value() != percent)
        bar->setValue(percent);
    if (bar->isHidden())
        bar->show();
}

void TForm1::buttonSendClick()
{
    toggleFile(*this, sendFile, ui->buttonSend, QStringLiteral("Send..."), ui->sendFileDialog,
               QIODevice::ReadOnly, {ui->buttonReceive, ui->buttonLog});
}

void TForm1::buttonReceiveClick()
{
    toggleFile(*this, receiveFile, ui->buttonReceive, QStringLiteral("Receive..."), ui->receiveFileDialog,
               QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered,
               {ui->buttonLog, ui->buttonSend});
}

void TForm1::buttonLogClick()
{
    toggleFile(*this, logFile, ui->buttonLog, QStringLiteral("Log..."), ui->logFileDialog,
               QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered,
               {ui->buttonReceive, ui->buttonSend});
}

QString TForm1::RunFileDialog(const FileDialogDefinition& definition)
{
    QFileDialog dialog(this);
    definition.apply(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}
