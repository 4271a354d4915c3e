// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FormquarnUi.h"
#include "SendPath.h"
#include "TerminalRenderer.h"
#include "TerminalView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>

namespace {

// The device takes the low byte of each UTF-16 code unit; a lone CR gains an LF when the far end
// wants CR LF line ends.
void AppendUnit(QByteArray& bytes, QChar unit, bool useCrLf)
{
    bytes += char(unit.unicode() & 0xFF);
    if (useCrLf && unit.unicode() == 0x000D)
        bytes += char(0x0A);
}

} // namespace

void TForm1::memoTextKeyPress(QChar& key)
{
    if (!outThread.isNull()) {
        if (localEcho)
            DisplayEcho(std::uint8_t(key.unicode() & 0xFF));
        QByteArray bytes;
        AppendUnit(bytes, key, useCrLf);
        SendBytes(bytes);
    }
    // The view shows only what the echo or the device renders, never the key itself.
    key = QChar();
}

void TForm1::memoHexKeyPress(QChar& key)
{
    memoTextKeyPress(key);
    key = QChar();
}

void TForm1::buttonPasteClick()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (localEcho)
        render->echoPaste(text);
    if (!outThread.isNull() && !text.isEmpty()) {
        QByteArray bytes;
        bytes.reserve(text.size());
        for (const QChar unit : text)
            AppendUnit(bytes, unit, useCrLf);
        SendBytes(bytes);
    }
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
