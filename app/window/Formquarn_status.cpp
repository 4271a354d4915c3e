// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "Connection.h"
#include "FileDialogDefinition.h"
#include "FileStreams.h"
#include "FormquarnUi.h"
#include "NativeFileName.h"
#include "OutsideText.h"
#include "RibbonPager.h"
#include "ShareSession.h"
#include "StatusPanel.h"
#include "TerminalRenderer.h"
#include "TransferWorkers.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTextDocument>
#include <QToolButton>
#include <array>

namespace {

// The file texts are rebuilt once the count passes this, so on every 51st refresh only; the device
// panels on each one.
constexpr std::int32_t kCallsBetweenFileRefreshes = 50;

} // namespace

bool TForm1::UpdateStatusBar()
{
    // A refresh follows every change of what the panels show, so the timer must watch again.
    connection->wakeTimer();
    std::uint32_t index = 0;
    ui->statusPanels[1]->showText(uartTerminal.GetOpenIndex(index) == 1 ? DeviceCaption(uartTerminal, index)
                                                                        : connection->idleText());
    ui->statusPanels[3]->showText(uartBoard.GetOpenIndex(index) == 1 ? DeviceCaption(uartBoard, index)
                                                                     : QStringLiteral("disconnected"));
    const bool allPanels = statusCalls > kCallsBetweenFileRefreshes;
    if (allPanels) {
        statusCalls = 0;
        const FileStreams::Status status = files->status();
        ui->statusPanels[4]->showText(status.state);
        ui->statusPanels[5]->showText(OutsideText::shown(status.fileName));
        ShowSendProgress();
    }
    ++statusCalls;
    return allPanels;
}

void TForm1::ShowSendProgress()
{
    QProgressBar* bar = ui->sendProgress;
    const std::optional<int> percent = files->progress();
    if (!percent) {
        if (!bar->isHidden())
            bar->hide();
        return;
    }
    if (bar->value() != *percent)
        bar->setValue(*percent);
    if (bar->isHidden())
        bar->show();
}

void TForm1::buttonSendClick()
{
    ToggleFileStream(FileKind::Send);
}

void TForm1::buttonReceiveClick()
{
    ToggleFileStream(FileKind::Receive);
}

void TForm1::buttonLogClick()
{
    ToggleFileStream(FileKind::Log);
}

// One file button: opens its stream from the dialog's choice, or closes it again. While a stream is
// open the other buttons are disabled, so at most one stream is open at a time.
void TForm1::ToggleFileStream(FileKind kind, const QString& chosen)
{
    struct FileButton {
        QToolButton* button;
        QString caption;
        const FileDialogDefinition& dialog;
    };
    const auto protocol = FileProtocol(ui->listFileProtocol->currentIndex());
    const std::array<FileButton, 3> buttons{{
        {ui->buttonSend, QStringLiteral("Send..."), ui->sendFileDialog},
        {ui->buttonReceive, QStringLiteral("Receive..."),
         FileStreams::receivesIntoFolder(protocol) ? ui->receiveFolderDialog : ui->receiveFileDialog},
        {ui->buttonLog, QStringLiteral("Log..."), ui->logFileDialog},
    }};
    const FileButton& own = buttons[std::size_t(kind)];
    const auto enableOthers = [&](bool enabled) {
        for (const FileButton& other : buttons) {
            if (other.button != own.button)
                other.button->setEnabled(enabled);
        }
        ui->listFileProtocol->setEnabled(enabled);
    };
    if (!files->isOpen(kind)) {
        const std::optional<std::uint64_t> chosenFor = transferWorkers->serving();
        const QString path = chosen.isEmpty() ? chooseFile(own.dialog) : chosen;
        if (!path.isEmpty()) {
            if (kind == FileKind::Send && ui->menuFilePage->isChecked())
                FileStreams::checkSendTarget(path, chosenFor, transferWorkers->serving());
            files->open(kind, path, protocol);
            enableOthers(false);
            own.button->setText(QStringLiteral("Stop"));
            files->begin(kind, {ui->menuFilePage->isChecked(),
                                std::chrono::milliseconds(ui->editSendLineDelay->value()),
                                std::chrono::milliseconds(ui->editSendCharDelay->value())});
        }
    } else {
        files->close(kind);
        enableOthers(true);
        own.button->setText(own.caption);
    }
    UpdateStatusBar();
}

QString TForm1::RunFileDialog(const FileDialogDefinition& definition)
{
    QFileDialog dialog(this);
    definition.apply(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : NativeFileName::fromDialog(chosen.first());
}

void TForm1::menuFilePageClick()
{
    const bool on = ui->menuFilePage->isChecked();
    if (!on) {
        for (const FileKind kind : {FileKind::Receive, FileKind::Send, FileKind::Log})
            StopFileStream(kind);
    }
    ui->tbPager->setPageTitle(ui->pageNextRelease,
                              on ? QStringLiteral("File") : QStringLiteral("Next Release"));
    ui->tbPager->setPageReachable(ui->pageNextRelease, on);
    for (QToolButton* button : {ui->buttonSend, ui->buttonReceive, ui->buttonLog})
        button->setEnabled(on && !files->anyOpen());
    // Its "Stop" goes with the page.
    if (!on)
        share->stop();
}

void TForm1::buttonShareClick()
{
    if (share->isSharing()) {
        share->stop();
    } else if (const QString address = chooseShareAddress(); !address.isEmpty() && !share->start(address)) {
        ShowError(share->errorString());
    }
    FocusActiveView();
}

QString TForm1::AskShareAddress()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QInputDialog::getText(this, QStringLiteral("Share"), QStringLiteral("unix:PATH or tcp:PORT:"),
                                 QLineEdit::Normal, QStringLiteral("unix:%1/QuarnTerm.sock").arg(folder));
}

void TForm1::ShowShareState()
{
    ui->buttonShare->setText(share->isSharing() ? QStringLiteral("Stop") : QStringLiteral("Share..."));
    ui->statusShare->setText(share->statusText());
    // A tool tip reads markup in any text that looks like it; the address is the user's own text.
    ui->statusShare->setToolTip(Qt::convertFromPlainText(OutsideText::shown(share->addressText())));
    ui->statusShare->setVisible(share->isSharing());
}

void TForm1::StopFileStream(FileKind kind)
{
    if (!files->isOpen(kind))
        return;
    // The button of an open stream stops it.
    switch (kind) {
    case FileKind::Send:
        buttonSendClick();
        break;
    case FileKind::Receive:
        buttonReceiveClick();
        break;
    case FileKind::Log:
        buttonLogClick();
        break;
    }
}

void TForm1::RestartLogEscapes()
{
    files->restartLogEscapes(render->ansiColours());
}
