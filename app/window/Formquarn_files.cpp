// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FileStreams.h"
#include "FormquarnUi.h"
#include "RibbonPager.h"
#include "ShareSession.h"
#include "TerminalRenderer.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>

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
    ui->statusShare->setToolTip(share->addressText());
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
