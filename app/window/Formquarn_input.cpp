// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FormquarnUi.h"
#include "SendPath.h"
#include "TerminalRenderer.h"
#include "TerminalSearch.h"
#include "TerminalView.h"
#include "TypedKeys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <optional>

namespace {

// The look of a search that found nothing comes from the style sheet, which reads the property
// only when the field is polished again.
void showNoMatch(QLineEdit* field, bool noMatch)
{
    if (field->property("noMatch").toBool() == noMatch)
        return;
    field->setProperty("noMatch", noMatch);
    field->style()->unpolish(field);
    field->style()->polish(field);
}

} // namespace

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

void TForm1::buttonFindNextClick()
{
    FindInActiveView(true);
}

void TForm1::buttonFindPreviousClick()
{
    FindInActiveView(false);
}

void TForm1::FindInActiveView(bool next)
{
    const bool hexOnTop = ui->tabPagerClient->currentWidget() == ui->tabPagerHex;
    TerminalView* view = hexOnTop ? ui->memoHex : ui->memoText;
    const QString query = ui->editFind->text();
    const std::optional<TerminalSearch> search =
        hexOnTop ? TerminalSearch::forHex(query) : std::optional(TerminalSearch::forText(query));
    if (search && search->isEmpty()) {
        showNoMatch(ui->editFind, false);
        return;
    }
    const TerminalSearch::Match match =
        search ? search->find(view->text(), view->selectionStart(), view->selectionLength(),
                              next ? TerminalSearch::Direction::Next : TerminalSearch::Direction::Previous)
               : TerminalSearch::Match{};
    showNoMatch(ui->editFind, !match.found());
    if (!match.found())
        return;
    // Held first, so nothing received moves the match away.
    ui->buttonHold->setChecked(true);
    view->setSelection(match.start, match.length);
}

void TForm1::editFindEdited()
{
    showNoMatch(ui->editFind, false);
}
