// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "AnsiFilter.h"
#include "FormquarnUi.h"
#include "HoldQueue.h"
#include "Quarnthread.h"
#include "TerminalView.h"
#include "TransmitQueue.h"
#include "TypedKeys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>

void TForm1::memoTextKeyPress(QChar key)
{
    if (!outThread)
        return;
    const TypedKeys::Typed typed = TypedKeys::Bytes(key, useCrLf);
    if (localEcho)
        DisplayEcho(typed.echo);
    SendBytes(typed.sent);
}

void TForm1::memoHexKeyPress(QChar key)
{
    memoTextKeyPress(key);
}

void TForm1::buttonPasteClick()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (localEcho && holding) {
        holdQueue->pushPastedText(text, readClock());
        NoteHeld();
    } else if (localEcho) {
        ui->memoText->paste();
    }
    if (outThread && !text.isEmpty())
        SendBytes(TypedKeys::Bytes(text, useCrLf));
    // A held view stays where the user put it; releasing it moves both carets to the end.
    if (!holding) {
        ui->memoText->caretToEnd();
        ui->memoHex->caretToEnd();
        ui->memoText->scrollCaretIntoView();
        ui->memoHex->scrollCaretIntoView();
    }
    // The ribbon button took the keyboard; the next key belongs to the terminal.
    FocusActiveView();
}

void TForm1::SendBytes(const QByteArray& bytes)
{
    // A long paste drains at the line's pace while the window goes on; keys typed meanwhile
    // queue behind it.
    transmitQueue->append(bytes);
    FeedTransmitBuffer();
}

void TForm1::buttonCopyClick()
{
    ui->memoText->copy();
    FocusActiveView();
}

void TForm1::buttonClearClick()
{
    ui->memoText->clear();
    ui->memoHex->clear();
    // A sequence waiting for its end goes with the text it followed.
    if (ansiFilter)
        ansiFilter->reset();
    FocusActiveView();
}

void TForm1::onPopupMemoCopy()
{
    buttonCopyClick();
}

void TForm1::onPopupMemoPaste()
{
    buttonPasteClick();
}

void TForm1::onPopupMemoClear()
{
    buttonClearClick();
}

void TForm1::FocusActiveView()
{
    QWidget* page = ui->tabPagerClient->currentWidget();
    if (page == ui->tabPagerText)
        ui->memoText->setFocus();
    else if (page == ui->tabPagerHex)
        ui->memoHex->setFocus();
}
