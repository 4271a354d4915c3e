// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FileStreams.h"
#include "FormquarnUi.h"
#include "RibbonPager.h"
#include "TerminalRenderer.h"

#include <QAction>
#include <QSpinBox>
#include <QToolButton>

// Switches the File page on and off and stops file streams through the same handlers as their
// buttons. Unticking the page stops the open streams before the buttons' state is worked out.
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
    // Even with the page on, one open stream of any kind leaves all three buttons disabled here.
    for (QToolButton* button : {ui->buttonSend, ui->buttonReceive, ui->buttonLog})
        button->setEnabled(on && !files->anyOpen());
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
    // Takes the colour setting from the renderer, so a caller has to change it there first.
    files->restartLogEscapes(render->ansiColours());
}
