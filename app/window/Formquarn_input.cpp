// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FormquarnUi.h"
#include "SendPath.h"
#include "TerminalRenderer.h"
#include "TerminalView.h"
#include "TypedKeys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>

void TForm1::memoTextKeyPress(QChar key)
{
    if (outThread.isNull())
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
    if (localEcho)
        render->echoPaste(text);
    if (!outThread.isNull() && !text.isEmpty())
        SendBytes(TypedKeys::Bytes(text, useCrLf));
    // A held view stays where the user put it; releasing it moves both carets to the end.
    render->showEnd();
    // The ribbon button took the keyboard; the next key belongs to the terminal.
    FocusActiveView();
}

void TForm1::SendBytes(const QByteArray& bytes)
{
    sendPath->offer(bytes);
}

void TForm1::buttonCopyClick()
{
    ui->memoText->copy();
    FocusActiveView();
}

void TForm1::buttonClearClick()
{
    render->clear();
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
