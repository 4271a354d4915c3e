// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FormquarnUi.h"
#include "TerminalSearch.h"
#include "TerminalView.h"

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
