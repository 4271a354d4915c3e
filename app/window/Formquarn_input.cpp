// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "ConsolePage.h"
#include "ConsoleView.h"
#include "FormquarnUi.h"
#include "SendBar.h"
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

// The match after (or before) the selection of a text, hex or console view.
template <class View>
TerminalSearch::Match findIn(const View& view, const std::optional<TerminalSearch>& search, bool next)
{
    if (!search)
        return {};
    return search->find(view.text(), view.selectionStart(), view.selectionLength(),
                        next ? TerminalSearch::Direction::Next : TerminalSearch::Direction::Previous);
}

} // namespace

void TForm1::memoTextKeyPress(QChar key)
{
    if (outThread.isNull() || sendPath->isExclusive())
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
    if (console->isOnTop()) {
        console->consoleView()->paste();
        FocusActiveView();
        return;
    }
    const QString text = QGuiApplication::clipboard()->text();
    if (localEcho && !sendPath->isExclusive())
        render->echoPaste(text);
    if (!outThread.isNull() && !text.isEmpty())
        SendBytes(TypedKeys::Bytes(text, useCrLf));
    // A held view stays where the user put it; releasing it moves both carets to the end.
    render->showEnd();
    // The ribbon button took the keyboard; the next key belongs to the terminal.
    FocusActiveView();
}

void TForm1::menuSendBarClick()
{
    ui->sendBar->showInWindow(ui->menuSendBar->isChecked());
}

void TForm1::SendBytes(const QByteArray& bytes)
{
    sendPath->offer(bytes);
}

void TForm1::buttonCopyClick()
{
    if (console->isOnTop())
        console->consoleView()->copy();
    else
        ui->memoText->copy();
    FocusActiveView();
}

void TForm1::buttonClearClick()
{
    if (console->isOnTop())
        console->consoleView()->clear();
    else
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
    else if (console->isOnTop())
        console->consoleView()->setFocus();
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
    ConsoleView* consoleView = console->isOnTop() ? console->consoleView() : nullptr;
    const TerminalSearch::Match match =
        consoleView ? findIn(*consoleView, search, next) : findIn(*view, search, next);
    showNoMatch(ui->editFind, !match.found());
    if (!match.found())
        return;
    // Held first, so nothing received moves the match away.
    ui->buttonHold->setChecked(true);
    if (consoleView)
        consoleView->setSelection(match.start, match.length);
    else
        view->setSelection(match.start, match.length);
}

void TForm1::editFindEdited()
{
    showNoMatch(ui->editFind, false);
}
