// SPDX-License-Identifier: MIT
#include "TerminalView.h"

#include "TerminalFont.h"
#include "TextViewAccessible.h"
#include "TypedKeys.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QtMath>
#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Shows and edits wrapped text held in lines, with caret and anchor marking the selection. A
// change to the text goes through lines, moves the caret, tells accessibility listeners and ends
// in contentChanged, which updates the scroll bar and asks for a repaint. Between beginUpdate and
// endUpdate that last part waits: row shifts and scroll requests are kept in members, and the
// outermost endUpdate applies them together. Typed characters leave through the keyPress signal,
// while navigation keys, Delete and the mouse act on the view itself.
constexpr int kFontPixelSize = 11;
constexpr int kCaretWidth = 2;
constexpr std::chrono::milliseconds kRepaintInterval{16};

bool containsLineBreak(QStringView text)
{
    return text.contains(TerminalLines::kLineBreak);
}

} // namespace

TerminalView::TerminalView(QWidget* parent) : QAbstractScrollArea(parent)
{
    TextViewAccessible::install();

    setFont(terminalFont(kFontPixelSize));
    // Has to come before columnsFor below, which divides by the cell width measured here.
    rowPainter.setFont(font());

    // An always-present bar keeps the wrap width from changing as the text grows past one page.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    lines.setColumns(columnsFor(viewport()->width()));
    updateScrollBar();
}

TerminalView::~TerminalView() = default;

// ---- Rendering operations ----

int TerminalView::rowCount() const
{
    return lines.rowCount();
}

void TerminalView::deleteFirstRows(int rows)
{
    if (rows <= 0)
        return;
    QString removedText;
    const TerminalLines::Removed removed =
        lines.deleteFirstRows(rows, accessible.listening() ? &removedText : nullptr);
    noteTrimmed(removed, removedText);
}

void TerminalView::trimToRowLimit()
{
    if (lines.rowCount() <= TerminalLines::kRowLimit)
        return;
    QString removedText;
    const TerminalLines::Removed removed =
        lines.trimToRowLimit(accessible.listening() ? &removedText : nullptr);
    noteTrimmed(removed, removedText);
}

void TerminalView::noteTrimmed(TerminalLines::Removed removed, const QString& removedText)
{
    // The old positions count from the former start of the text, so they are reset rather than
    // left pointing at other characters.
    caret = anchor = Pos{};
    if (removed.length > 0 && accessible.listening())
        accessible.removed(0, removedText);
    accessible.caretMoved();
    // Inside an update the shift waits for its end, so the scroll bar moves once per rendering call.
    if (updateDepth > 0)
        pendingRowShift += removed.rows;
    else
        verticalScrollBar()->setValue(verticalScrollBar()->value() - removed.rows);
    contentChanged();
}

void TerminalView::caretToEnd()
{
    // Brings a hidden view's columns up to date first, so the caret's row is counted at the right
    // wrap width.
    syncColumns();
    caret = anchor = lines.endPos();
    accessible.caretMoved();
    requestRepaint();
    scrollCaretIntoView();
}

void TerminalView::insertAtCaret(QStringView text, const TextStyle& style)
{
    if (text.isEmpty() && !hasSelection())
        return;
    // The short path needs an empty selection at the very end and a text without breaks, as append
    // adds to the last line only. With an empty selection elsewhere, replace simply inserts.
    if (caret == anchor && caret == lines.endPos() && !containsLineBreak(text))
        append(text, style);
    else
        replace(selectionBegin(), selectionEnd(), text, style);
}

void TerminalView::append(QStringView text, const TextStyle& style)
{
    // Rendering appends a line's piece at a time: keep this path short.
    if (text.isEmpty())
        return;
    // Read before the append, as this is the offset where the new text begins.
    const int position = lines.length();
    lines.append(text, style);
    caret = anchor = lines.endPos();
    if (accessible.listening())
        accessible.inserted(position, text.toString());
    contentChanged();
}

void TerminalView::newLine()
{
    lines.appendLineBreak();
    caret = anchor = lines.endPos();
    // The break is now the last character, hence length minus one.
    if (accessible.listening())
        accessible.inserted(lines.length() - 1, QString(TerminalLines::kLineBreak));
    contentChanged();
}

void TerminalView::beginUpdate()
{
    if (updateDepth++ > 0)
        return;
    accessible.beginUpdate();
    syncColumns();
}

void TerminalView::endUpdate()
{
    // A call with no update open is ignored, so the depth cannot fall below zero; an inner call
    // only lowers it.
    if (updateDepth == 0 || --updateDepth > 0)
        return;
    // A view showing its end keeps showing it; else the rows it shows stay put after trimming.
    QScrollBar* bar = verticalScrollBar();
    // Has to be read before updateScrollBar changes the range, while the maximum still describes
    // what the view was showing.
    const bool showingEnd = bar->value() == bar->maximum();
    updateScrollBar();
    const int shift = std::exchange(pendingRowShift, 0);
    // A bar at 100 of 100 whose maximum grows to 120 moves to 120; one at 40, away from the end,
    // moves to 35 when 5 rows were trimmed.
    int top = showingEnd ? bar->maximum() : bar->value() - shift;
    if (scrollPending) {
        // The caret's row moves the top only as far as needed, starting from the value just worked
        // out.
        scrollPending = false;
        top = topShowing(lines.globalRow(caret), top);
    }
    bar->setValue(top);
    requestPacedRepaint();
    accessible.endUpdate();
}

// ---- What a memo offers its user ----

void TerminalView::copy() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(lines.textBetween(selectionBegin(), selectionEnd()));
}

void TerminalView::paste()
{
    paste(QGuiApplication::clipboard()->text());
}

void TerminalView::paste(QString text)
{
    // Pairs have to go first: otherwise the next line would turn the CR into a break of its own,
    // and one line end would paste as two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', TerminalLines::kLineBreak);
    // Without this an empty clipboard would delete the selection, since insertAtCaret replaces it
    // even with nothing.
    if (text.isEmpty())
        return;
    insertAtCaret(text);
    scrollCaretIntoView();
}

void TerminalView::clear()
{
    // The removal notice needs the old text, so it is copied before lines lets go of it.
    const QString removed = QAccessible::isActive() ? text() : QString();
    lines.clear();
    caret = anchor = Pos{};
    if (!removed.isEmpty())
        accessible.removed(0, removed);
    accessible.caretMoved();
    verticalScrollBar()->setValue(0);
    contentChanged();
}

void TerminalView::scrollCaretIntoView()
{
    // Rows may still come and go until the update ends, so the request is only noted, and
    // endUpdate scrolls to wherever the caret is by then.
    if (updateDepth > 0) {
        scrollPending = true;
        return;
    }
    scrollToRow(lines.globalRow(caret));
}

QString TerminalView::text() const
{
    return lines.text();
}

int TerminalView::caretPosition() const
{
    return lines.offsetOf(caret);
}

TextStyle TerminalView::styleAt(int position) const
{
    return lines.styleAt(lines.posOf(position));
}

bool TerminalView::atLineStart() const
{
    // Looks at the last line of the text, wherever the caret is.
    return lines.line(lines.lineCount() - 1).text.isEmpty();
}

int TerminalView::selectionStart() const
{
    return lines.offsetOf(selectionBegin());
}

int TerminalView::selectionLength() const
{
    return hasSelection() ? lines.offsetOf(selectionEnd()) - lines.offsetOf(selectionBegin()) : 0;
}

void TerminalView::setSelection(int start, int length)
{
    // Added in 64 bits, so a huge length cannot overflow before the clamp to the text's length.
    const qint64 end = qint64(start) + length;
    // A negative length selects backwards: start 10 and length -4 put the anchor at 10 and the
    // caret at 6.
    anchor = lines.posOf(start);
    caret = lines.posOf(int(std::clamp<qint64>(end, 0, lines.length())));
    accessible.caretMoved();
    requestRepaint();
    scrollCaretIntoView();
}

QString TerminalView::textBetween(int start, int end) const
{
    return lines.textBetween(lines.posOf(start), lines.posOf(end));
}

int TerminalView::textLength() const
{
    return lines.length();
}

QRect TerminalView::characterRect(int offset) const
{
    const QRect cell = cellRect(lines.posOf(offset));
    return QRect(viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

int TerminalView::offsetAt(const QPoint& global) const
{
    const QPoint local = viewport()->mapFromGlobal(global);
    if (!viewport()->rect().contains(local))
        return -1;
    return lines.offsetOf(posAt(local));
}

void TerminalView::scrollToText(int start, int end)
{
    // The start comes second, so it is the end that scrolls out when the range is taller than the
    // page.
    scrollToRow(lines.globalRow(lines.posOf(end)));
    scrollToRow(lines.globalRow(lines.posOf(start)));
}

// ---- Layout ----

void TerminalView::setColumns(int wanted)
{
    if (wanted == lines.columns())
        return;
    // Row numbers change with the wrap width, so the top is remembered as a line. Afterwards the
    // view shows that line's first row, even if it had started at a later one.
    const int topLine = lines.rowRef(verticalScrollBar()->value()).line;
    lines.setColumns(wanted);
    // The range comes before the value, which the bar would otherwise limit to the old range.
    updateScrollBar();
    verticalScrollBar()->setValue(lines.globalRow(Pos{topLine, 0}));
}

void TerminalView::syncColumns()
{
    // A hidden view (the page not on top) gets its resize event only when shown, and its viewport
    // keeps the old width until then; rows must still be counted at the width it was given.
    if (!testAttribute(Qt::WA_PendingResizeEvent))
        return;
    // Asking the style for the bar's width costs more than rendering a block; the width it gives
    // changes only with the style.
    const int width = contentsRect().width();
    if (width == syncedWidth)
        return;
    syncedWidth = width;
    // The viewport still has its old width here, so the bar's width is taken off the whole
    // contents width instead.
    setColumns(columnsFor(width - verticalScrollBar()->sizeHint().width()));
}

int TerminalView::columnsFor(int width) const
{
    // Rounds down so that no column is cut off: 100 pixels at 7.5 each give 13.
    return std::max(1, int(width / rowPainter.advance()));
}

int TerminalView::visibleRows() const
{
    // A partly visible row at the bottom is not counted, so scrolling to a row brings all of it
    // into view.
    return std::max(1, viewport()->height() / rowPainter.lineHeight());
}

QRect TerminalView::cellRect(Pos pos) const
{
    const TerminalLines::Line& line = lines.line(pos.line);
    // Counted from the first row shown, so a position scrolled out of view gives a rectangle above
    // or below the viewport.
    const int row = lines.globalRow(pos) - verticalScrollBar()->value();
    const int column = pos.column - lines.rowStart(line, lines.rowOfColumn(line, pos.column));
    return QRect(qFloor(column * rowPainter.advance()), row * rowPainter.lineHeight(),
                 qCeil(rowPainter.advance()), rowPainter.lineHeight());
}

TerminalView::Pos TerminalView::posAt(const QPoint& point) const
{
    // Rounding down matters above the view: a drag to y = -5 gives the row before the top one,
    // where integer division would give the top row.
    const int row =
        verticalScrollBar()->value() + int(std::floor(qreal(point.y()) / rowPainter.lineHeight()));
    // Rounds to the nearest cell edge, so a click on the right half of a character lands after it:
    // with cells of 10 pixels, x = 14 gives column 1 and x = 17 column 2.
    return lines.posInRow(lines.rowRef(row), qRound(point.x() / rowPainter.advance()));
}

void TerminalView::scrollToRow(int row)
{
    verticalScrollBar()->setValue(topShowing(row, verticalScrollBar()->value()));
}

int TerminalView::topShowing(int row, int top) const
{
    // Moves as little as possible: with 10 rows shown from row 20, row 15 gives 15, row 25 keeps
    // 20, and row 35 gives 26, which makes it the last one shown.
    const int page = visibleRows();
    if (row < top)
        return row;
    if (row >= top + page)
        return row - page + 1;
    return top;
}

// ---- Editing ----

void TerminalView::replace(Pos from, Pos to, QStringView text, const TextStyle& style)
{
    const bool listening = accessible.listening();
    // The offset and the removed text are read before the replacement, while from and to still fit
    // the text.
    const int position = listening ? lines.offsetOf(from) : 0;
    const QString removed = listening ? lines.textBetween(from, to) : QString();
    caret = anchor = lines.replace(from, to, text, style);
    // Removal is reported before insertion, both at the same offset, matching a replacement done
    // in two steps.
    if (!removed.isEmpty())
        accessible.removed(position, removed);
    if (listening && !text.isEmpty())
        accessible.inserted(position, text.toString());
    contentChanged();
}

TerminalView::Pos TerminalView::rowMove(int rows) const
{
    const TerminalLines::Line& line = lines.line(caret.line);
    // Counted within the wrapped row, so the caret keeps its distance from the left edge: column
    // 95 in a row that starts at 80 aims for column 15 of the target row.
    const int column = caret.column - lines.rowStart(line, lines.rowOfColumn(line, caret.column));
    return lines.posInRow(lines.rowRef(lines.globalRow(caret) + rows), column);
}

void TerminalView::moveCaret(Pos to, bool select)
{
    caret = to;
    // Leaving the anchor behind makes or extends a selection; taking it along drops one.
    if (!select)
        anchor = to;
    accessible.caretMoved();
    restartBlink();
    requestRepaint();
    scrollCaretIntoView();
}

void TerminalView::deleteForward()
{
    // With nothing selected and the caret at the end, neither branch runs and the text stays as it
    // is.
    if (hasSelection())
        replace(selectionBegin(), selectionEnd(), {});
    else if (caret != lines.endPos())
        replace(caret, lines.stepForward(caret), {});
    restartBlink();
    scrollCaretIntoView();
}

bool TerminalView::navigate(const QKeyEvent* event)
{
    const bool select = event->modifiers() & Qt::ShiftModifier;
    const bool toEnds = event->modifiers() & Qt::ControlModifier;
    // The wrapped row the caret is on, so that Home and End without Ctrl go to its edges and not
    // to those of the whole line.
    const RowRef row{caret.line, lines.rowOfColumn(lines.line(caret.line), caret.column)};
    switch (event->key()) {
    case Qt::Key_Left:
        // Without Shift, a selection collapses to its edge on that side instead of the caret
        // taking a step.
        moveCaret(!select && hasSelection() ? selectionBegin() : lines.stepBack(caret), select);
        return true;
    case Qt::Key_Right:
        moveCaret(!select && hasSelection() ? selectionEnd() : lines.stepForward(caret), select);
        return true;
    case Qt::Key_Up:
        moveCaret(rowMove(-1), select);
        return true;
    case Qt::Key_Down:
        moveCaret(rowMove(1), select);
        return true;
    case Qt::Key_PageUp:
        moveCaret(rowMove(-visibleRows()), select);
        return true;
    case Qt::Key_PageDown:
        moveCaret(rowMove(visibleRows()), select);
        return true;
    case Qt::Key_Home:
        moveCaret(toEnds ? Pos{} : lines.posInRow(row, 0), select);
        return true;
    case Qt::Key_End:
        // A column past the end of any row, which leaves it to posInRow to find the last position.
        moveCaret(toEnds ? lines.endPos() : lines.posInRow(row, INT_MAX), select);
        return true;
    case Qt::Key_Delete:
        deleteForward();
        return true;
    default:
        return false;
    }
}

// ---- Repainting ----

void TerminalView::contentChanged()
{
    // The outermost endUpdate does both of these steps itself.
    if (updateDepth > 0)
        return;
    updateScrollBar();
    requestPacedRepaint();
}

void TerminalView::requestPacedRepaint()
{
    if (repaintTimer.isActive())
        return;
    // Before the first paint there is no wait. After that, a request 5 ms after the last paint
    // waits the remaining 11 ms.
    const qint64 wait = sinceRepaint.isValid() ? kRepaintInterval.count() - sinceRepaint.elapsed() : 0;
    if (wait <= 0) {
        viewport()->update();
        return;
    }
    repaintTimer.start(int(wait), Qt::PreciseTimer, this);
    // The bar changes with nearly every rendering call and is not opaque: repainting it each time
    // would repaint the page behind it too. It repaints with the view instead.
    verticalScrollBar()->setUpdatesEnabled(false);
}

void TerminalView::stopRepaintTimer()
{
    if (!repaintTimer.isActive())
        return;
    repaintTimer.stop();
    // Undoes the hold requestPacedRepaint put on the bar, which would otherwise stay frozen.
    verticalScrollBar()->setUpdatesEnabled(true);
}

void TerminalView::requestRepaint()
{
    if (updateDepth == 0)
        requestPacedRepaint();
}

void TerminalView::updateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = visibleRows();
    bar->setPageStep(page);
    // The highest value shows the last full page: 100 rows with 30 visible give 0 to 70, and a
    // text shorter than the page gives 0 to 0.
    bar->setRange(0, std::max(0, lines.totalRows() - page));
}

void TerminalView::restartBlink()
{
    caretShown = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers a whole on and off cycle, so each phase gets half. Below 2 that half
    // would be 0, and the caret stays lit instead.
    if (hasFocus() && flashTime >= 2)
        blinkTimer.start(flashTime / 2, this);
    else
        blinkTimer.stop();
}

// ---- Events ----

void TerminalView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    sinceRepaint.start();
    stopRepaintTimer();
    QPainter painter(viewport());
    rowPainter.paintRows(painter, lines, verticalScrollBar()->value(), viewport()->height(), palette(),
                         selectionBegin(), selectionEnd());
    if (hasFocus() && caretShown) {
        // Drawn after the rows, whose backgrounds would otherwise cover it.
        const QRect cell = cellRect(caret);
        painter.fillRect(QRect(cell.left(), cell.top(), kCaretWidth, cell.height()),
                         palette().color(QPalette::Text));
    }
}

void TerminalView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Forgets the width noted for a hidden view, so the next syncColumns that finds a resize
    // pending measures again.
    syncedWidth = -1;
    setColumns(columnsFor(viewport()->width()));
    // Needed even when setColumns returns early, since a new height changes the page while the
    // columns stay the same.
    updateScrollBar();
}

void TerminalView::keyPressEvent(QKeyEvent* event)
{
    if (navigate(event)) {
        event->accept();
        return;
    }
    const QString units = TypedKeys::Units(*event);
    if (units.isEmpty()) {
        // An ignored key event goes on to the parent widget, so keys that type nothing still work
        // there.
        event->ignore();
        return;
    }
    for (const QChar unit : units)
        emit keyPress(unit);
    event->accept();
}

void TerminalView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    moveCaret(posAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void TerminalView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        moveCaret(posAt(event->position().toPoint()), true);
}

bool TerminalView::event(QEvent* event)
{
    // A new style can give the scroll bar another width, which syncColumns then has to ask for
    // again.
    if (event->type() == QEvent::StyleChange)
        syncedWidth = -1;
    if (event->type() == QEvent::ShortcutOverride) {
        // Typed control keys are characters for the terminal, not the window's shortcuts.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (TypedKeys::IsNavigation(key->key()) || !TypedKeys::Units(*key).isEmpty()) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which then
            // reaches keyPressEvent.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TerminalView::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    // Runs when the bar's value changes. The rows are painted anew rather than shifted, so
    // scrolling keeps to the same pace as other repaints.
    requestRepaint();
}

void TerminalView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();
}

void TerminalView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // paintEvent draws no caret without focus, so blinking can stop; the update below takes the
    // caret off the screen.
    blinkTimer.stop();
    viewport()->update();
}

void TerminalView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == repaintTimer.timerId()) {
        // Also lets the scroll bar paint again, so that it catches up together with the view.
        stopRepaintTimer();
        viewport()->update();
        return;
    }
    if (event->timerId() != blinkTimer.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    caretShown = !caretShown;
    viewport()->update(cellRect(caret));
}

bool TerminalView::focusNextPrevChild(bool next)
{
    Q_UNUSED(next);
    return false; // Tab is a character for the terminal
}
