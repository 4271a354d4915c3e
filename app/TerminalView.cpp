/*
 * Shows and edits text in fixed-size cells, held as lines that are each wrapped into rows at the
 * current column count. Every edit keeps totalRows, totalLength, caret and anchor in step with the
 * lines, and there must be at least one line at all times. Typed keys either move the caret or
 * become characters that are announced by a signal before they are inserted. Rendering calls go
 * between beginUpdate and endUpdate, which hold back scrolling, repainting and most accessibility
 * events until the outermost end. Painting starts at the row the scroll bar's value names.
 */
#include "TerminalView.h"

#include "TerminalViewAccessible.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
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

constexpr int kFontPixelSize = 11;
constexpr int kCaretWidth = 2;
// Paced repaints keep this distance, so fast output costs about 60 paints a second and not one for
// each change.
constexpr std::chrono::milliseconds kRepaintInterval{16};
constexpr QChar kBlank{u' '};
constexpr QChar kLineBreak{u'\n'};

QFont terminalFont()
{
    const QString preferred = QStringLiteral("Courier New");
    QFont font = QFontDatabase::hasFamily(preferred) ? QFont(preferred)
                                                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kFontPixelSize);
    font.setStyleHint(QFont::TypeWriter);
    // Each character is placed at a multiple of one advance, so glyphs of other widths would
    // overlap or leave gaps.
    font.setFixedPitch(true);
    font.setKerning(false);
    return font;
}

// True for the codes below 0x20, for 0x7F and for 0x80 to 0x9F, which paintSpan handles itself
// instead of looking up a glyph.
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

// Ctrl with a letter or one of @[\]^_ gives its control code whatever text the platform attached:
// some platforms leave the text empty, others give the plain letter.
char16_t controlCode(int key)
{
    // Qt numbers the letter keys in order, so Ctrl+A gives 1, Ctrl+C 3 and Ctrl+Z 26.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return char16_t(key - Qt::Key_A + 1);
    switch (key) {
    case Qt::Key_BracketLeft:
        return 0x1B;
    case Qt::Key_Backslash:
        return 0x1C;
    case Qt::Key_BracketRight:
        return 0x1D;
    case Qt::Key_AsciiCircum:
        return 0x1E;
    case Qt::Key_Underscore:
        return 0x1F;
    default:
        return 0;
    }
}

bool containsLineBreak(QStringView text)
{
    return text.contains(kLineBreak);
}

// Keep this list equal to the keys navigate handles: event uses it to claim them before a window
// shortcut can take them.
bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

} // namespace

TerminalView::TerminalView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // The local static runs the lambda once, so the factory is installed with the first view and
    // not again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&TerminalViewAccessible::create);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setFont(terminalFont());
    const QFontMetricsF metrics(font());
    // The width of '0' serves as the cell width for all characters. The lower limit of 1, here and
    // for the line height, keeps later divisions from dividing by zero.
    advance = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('0')));
    lineHeight = std::max(1, qCeil(metrics.lineSpacing()));
    ascent = qCeil(metrics.ascent());
    // The metrics and this raw font are taken from the widget's font once, so code that sets
    // another font has to take them again and empty the glyph cache.
    rawFont = QRawFont::fromFont(font());

    // An always-present bar keeps the wrap width from changing as the text grows past one page.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    columns = columnsFor(viewport()->width());
    updateScrollBar();
}

TerminalView::~TerminalView() = default;

// ---- Rendering operations ----

int TerminalView::rowCount() const
{
    // An empty last line is not counted: "a" followed by a line break has two rows but counts as
    // 1, and an empty view counts as 0.
    return lines.back().text.isEmpty() ? totalRows - 1 : totalRows;
}

// Drops rows from the top, whole lines first and then part of a line: with lines of 3 and 4 rows,
// a request for 5 removes the first line and two rows of the second. The caret goes to the start
// and the selection is lost, so a caller that goes on appending needs caretToEnd afterwards.
void TerminalView::deleteFirstRows(int rows)
{
    if (rows <= 0)
        return;
    const bool accessible = accessibilityActive();
    QString removed;
    int removedLength = 0;
    int removedRows = 0;
    while (rows > 0) {
        Line& first = lines.front();
        const int lineRows = first.rows();
        if (rows < lineRows) {
            // Greedy wrapping depends only on where a row starts, so the rest keeps its rows.
            const int cut = first.wraps[rows - 1];
            if (accessible)
                removed += QStringView(first.text).left(cut);
            // With row starts at 10, 20 and 30 and two rows to drop, the cut is at column 20, and
            // the one start left becomes 30 - 20 = 10.
            first.text.remove(0, cut);
            first.wraps.erase(first.wraps.begin(), first.wraps.begin() + rows);
            for (int& start : first.wraps)
                start -= cut;
            removedLength += cut;
            removedRows += rows;
            break;
        }
        if (lines.size() == 1) {
            // The last line has no line break to take along; it stays as an empty line.
            if (accessible)
                removed += first.text;
            removedLength += first.text.size();
            // The emptied line still takes up one row, so that row is not counted as removed.
            removedRows += lineRows - 1;
            first.text.clear();
            first.wraps.clear();
            break;
        }
        if (accessible)
            removed += first.text + kLineBreak;
        // The extra one is the line break, which totalLength counts between lines.
        removedLength += first.text.size() + 1;
        removedRows += lineRows;
        rows -= lineRows;
        lines.pop_front();
    }
    totalRows -= removedRows;
    totalLength -= removedLength;
    caret = anchor = Pos{};
    if (accessible && removedLength > 0)
        noteRemoved(0, removed);
    noteCaretMoved();
    // Inside an update the shift waits for its end, so the scroll bar moves once per rendering call.
    if (updateDepth > 0)
        pendingRowShift += removedRows;
    else
        verticalScrollBar()->setValue(verticalScrollBar()->value() - removedRows);
    contentChanged();
}

void TerminalView::caretToEnd()
{
    // Scrolling needs the caret's row, which depends on the wrap width, so a resize still waiting
    // is applied first.
    syncColumns();
    caret = anchor = endPos();
    noteCaretMoved();
    requestRepaint();
    scrollCaretIntoView();
}

// Puts text in place of the selection, or at the caret when nothing is selected. An empty text
// with a selection deletes it, which is how typeUnit handles Backspace there.
void TerminalView::insertAtCaret(QStringView text)
{
    if (text.isEmpty() && !hasSelection())
        return;
    // Rendering appends a line's piece at a time at the end: keep that path short.
    Line& last = lines.back();
    if (caret == anchor && caret.line == int(lines.size()) - 1 && caret.column == int(last.text.size()) &&
        !containsLineBreak(text)) {
        const int lastRowStart = last.wraps.empty() ? 0 : last.wraps.back();
        if (last.text.isEmpty())
            last.text.reserve(columns); // a row's worth at once instead of growing from nothing
        last.text.append(text);
        // Only the last row can have grown too long, so wrapping resumes at its start. With 80
        // columns, a last row starting at 160 and a length of 241, that row holds 81 characters
        // and is split; the earlier rows are not touched.
        if (int(last.text.size()) - lastRowStart > columns) {
            const int rowsBefore = last.rows();
            wrapFrom(last, lastRowStart);
            totalRows += last.rows() - rowsBefore;
        }
        totalLength += int(text.size());
        caret.column = anchor.column = int(last.text.size());
        if (accessibilityActive())
            noteInserted(totalLength - int(text.size()), text.toString());
        contentChanged();
        return;
    }
    replace(selectionBegin(), selectionEnd(), text);
}

// Adds the break at the end of the text wherever the caret stands, then moves the caret there. It
// never splits a line, and a selection is dropped without its text being replaced.
void TerminalView::newLine()
{
    lines.push_back(Line{});
    ++totalRows;
    ++totalLength;
    caret = anchor = endPos();
    if (accessibilityActive())
        noteInserted(totalLength - 1, QString(kLineBreak));
    contentChanged();
}

void TerminalView::beginUpdate()
{
    // Calls nest and each needs its endUpdate, because contentChanged does nothing until the depth
    // is back at 0. Only the outermost call goes on to apply a waiting resize, so that rows are
    // counted at the right width.
    if (updateDepth++ > 0)
        return;
    accessibleInUpdate = QAccessible::isActive();
    syncColumns();
}

void TerminalView::endUpdate()
{
    // A call without a beginUpdate is ignored, and an inner one only lowers the depth.
    if (updateDepth == 0 || --updateDepth > 0)
        return;
    // A view showing its end keeps showing it; else the rows it shows stay put after trimming.
    QScrollBar* bar = verticalScrollBar();
    // Has to be read before updateScrollBar raises the maximum, or a view at its end would seem
    // scrolled back as soon as text was added.
    const bool showingEnd = bar->value() == bar->maximum();
    updateScrollBar();
    const int shift = std::exchange(pendingRowShift, 0);
    // Away from the end, a top row of 40 with 10 rows trimmed becomes 30, which is the same text.
    int top = showingEnd ? bar->maximum() : bar->value() - shift;
    // A scroll to the caret asked for during the update has the last word on the position.
    if (scrollPending) {
        scrollPending = false;
        top = topShowing(globalRow(caret), top);
    }
    bar->setValue(top);
    requestPacedRepaint();
    // A listener may read the view while it handles these events, so they go out once the scroll
    // position is settled too.
    flushAccessibility();
}

// ---- What a memo offers its user ----

void TerminalView::copy() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(textBetween(selectionBegin(), selectionEnd()));
}

void TerminalView::paste()
{
    QString text = QGuiApplication::clipboard()->text();
    // The pairs must go first; otherwise the CR and the LF of each would become two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', kLineBreak);
    if (text.isEmpty())
        return;
    insertAtCaret(text);
    scrollCaretIntoView();
}

void TerminalView::clear()
{
    // Taken before the lines go, and only with accessibility active, since joining the whole text
    // is needless work otherwise.
    const QString removed = QAccessible::isActive() ? text() : QString();
    lines.clear();
    // One empty line has to stay, because lines.front() and lines.back() are used without a check.
    lines.push_back(Line{});
    totalRows = 1;
    totalLength = 0;
    caret = anchor = Pos{};
    if (!removed.isEmpty())
        noteRemoved(0, removed);
    noteCaretMoved();
    verticalScrollBar()->setValue(0);
    contentChanged();
}

void TerminalView::scrollCaretIntoView()
{
    if (updateDepth > 0) {
        // Rows are still changing inside an update, so the request is only noted and endUpdate
        // carries it out.
        scrollPending = true;
        return;
    }
    scrollToRow(globalRow(caret));
}

QString TerminalView::text() const
{
    QString joined;
    // This is the exact size, as totalLength includes the breaks: "ab" and "c" give 4.
    joined.reserve(totalLength);
    for (const Line& line : lines) {
        if (&line != &lines.front())
            joined += kLineBreak;
        joined += line.text;
    }
    return joined;
}

int TerminalView::caretPosition() const
{
    return offsetOf(caret);
}

int TerminalView::selectionStart() const
{
    return offsetOf(selectionBegin());
}

int TerminalView::selectionLength() const
{
    return hasSelection() ? offsetOf(selectionEnd()) - offsetOf(selectionBegin()) : 0;
}

void TerminalView::setSelection(int start, int length)
{
    // The sum is made in 64 bits so it cannot overflow before it is clamped. A negative length
    // selects backwards: start 5 with length -3 puts the anchor at 5 and the caret at 2.
    const qint64 end = qint64(start) + length;
    anchor = posOf(start);
    caret = posOf(int(std::clamp<qint64>(end, 0, totalLength)));
    noteCaretMoved();
    requestRepaint();
    scrollCaretIntoView();
}

// ---- Layout ----

void TerminalView::wrapFrom(Line& line, int start) const
{
    const QChar* chars = line.text.constData();
    const int length = int(line.text.size());
    // Breaks behind the last blank that fits, or at the full width when there is none. With 10
    // columns and blanks at columns 4 and 8 the next row starts at 9, so the blank ends its row.
    // Text of exactly 10 characters stays on one row.
    while (length - start > columns) {
        int next = start + columns;
        // The row's first column is left out, since a break behind a blank there would make a row
        // of that blank alone.
        for (int i = next - 1; i > start; --i) {
            if (chars[i] == kBlank) {
                next = i + 1;
                break;
            }
        }
        // Starts must be stored in ascending order for the binary search in rowOfColumn, so a
        // caller passes a start no earlier than the last one kept.
        line.wraps.push_back(next);
        start = next;
    }
}

void TerminalView::rewrap(Line& line) const
{
    line.wraps.clear();
    wrapFrom(line, 0);
}

void TerminalView::rewrapAll()
{
    totalRows = 0;
    for (Line& line : lines) {
        rewrap(line);
        totalRows += line.rows();
    }
}

void TerminalView::setColumns(int wanted)
{
    if (wanted == columns)
        return;
    // Row numbers change with the width, so the line at the top is remembered instead, and its
    // first row is brought to the top afterwards.
    const int topLine = rowRef(verticalScrollBar()->value()).line;
    columns = wanted;
    rewrapAll();
    updateScrollBar();
    verticalScrollBar()->setValue(globalRow(Pos{topLine, 0}));
}

void TerminalView::syncColumns()
{
    // A hidden view (the page not on top) gets its resize event only when shown, and its viewport
    // keeps the old width until then; rows must still be counted at the width it was given.
    if (testAttribute(Qt::WA_PendingResizeEvent))
        setColumns(columnsFor(contentsRect().width() - verticalScrollBar()->sizeHint().width()));
}

int TerminalView::columnsFor(int width) const
{
    // Part of a cell does not count: 100 pixels at an advance of 7 give 14 columns. With 0 columns
    // the loop in wrapFrom would never move on, hence the minimum of 1.
    return std::max(1, int(width / advance));
}

// wraps holds the starts of the second and later rows, so the first row has no entry. With wraps
// 10 and 20, row 1 runs from column 10 up to but not including 20.
int TerminalView::rowStart(const Line& line, int row) const
{
    return row == 0 ? 0 : line.wraps[row - 1];
}

int TerminalView::rowEnd(const Line& line, int row) const
{
    return row < int(line.wraps.size()) ? line.wraps[row] : int(line.text.size());
}

int TerminalView::rowOfColumn(const Line& line, int column) const
{
    // A column where a row starts belongs to that row, not to the end of the one before.
    return int(std::upper_bound(line.wraps.begin(), line.wraps.end(), column) - line.wraps.begin());
}

TerminalView::RowRef TerminalView::rowRef(int row) const
{
    int remaining = std::clamp(row, 0, totalRows - 1);
    for (int i = 0; i < int(lines.size()); ++i) {
        const int rows = lines[i].rows();
        if (remaining < rows)
            return RowRef{i, remaining};
        remaining -= rows;
    }
    return RowRef{int(lines.size()) - 1, lines.back().rows() - 1};
}

int TerminalView::globalRow(Pos pos) const
{
    const Line& line = lines[pos.line];
    // Output keeps the caret in the last line, and counting back from totalRows spares a walk over
    // the whole history. It also means totalRows must be right before this is called.
    if (pos.line == int(lines.size()) - 1)
        return totalRows - line.rows() + rowOfColumn(line, pos.column);
    int row = 0;
    for (int i = 0; i < pos.line; ++i)
        row += lines[i].rows();
    return row + rowOfColumn(line, pos.column);
}

int TerminalView::visibleRows() const
{
    // A row cut off at the bottom is not counted, though paintEvent draws it.
    return std::max(1, viewport()->height() / lineHeight);
}

QRect TerminalView::cellRect(Pos pos) const
{
    const Line& line = lines[pos.line];
    // Relative to the top of the view, so it is negative for a position scrolled off above.
    const int row = globalRow(pos) - verticalScrollBar()->value();
    const int column = pos.column - rowStart(line, rowOfColumn(line, pos.column));
    return QRect(qFloor(column * advance), row * lineHeight, qCeil(advance), lineHeight);
}

TerminalView::Pos TerminalView::posAt(const QPoint& point) const
{
    // The floor matters for a drag above the viewport: y = -5 with a line height of 13 gives row
    // -1, where an integer division would give 0.
    const int row = verticalScrollBar()->value() + int(std::floor(qreal(point.y()) / lineHeight));
    // Rounding picks the nearer side of a character: at an advance of 7, x = 10 gives column 1 and
    // x = 11 column 2.
    return posInRow(rowRef(row), qRound(point.x() / advance));
}

TerminalView::Pos TerminalView::posInRow(RowRef ref, int column) const
{
    const Line& line = lines[ref.line];
    const int start = rowStart(line, ref.row);
    const int end = rowEnd(line, ref.row);
    // The end of a wrapped row is the next row's start; stop one short to stay on this row.
    const int last = ref.row == line.rows() - 1 ? end : end - 1;
    // Any column may come in; navigate passes INT_MAX for End. On a row from 10 to 20 that another
    // row follows, it gives column 19.
    return Pos{ref.line, start + std::clamp(column, 0, last - start)};
}

void TerminalView::scrollToRow(int row)
{
    verticalScrollBar()->setValue(topShowing(row, verticalScrollBar()->value()));
}

// Gives the top row that shows row with the least scrolling. With top 10 and a page of 5, rows 10
// to 14 change nothing, row 8 gives 8 and row 20 gives 16.
int TerminalView::topShowing(int row, int top) const
{
    const int page = visibleRows();
    if (row < top)
        return row;
    if (row >= top + page)
        return row - page + 1;
    return top;
}

// ---- Offsets ----

int TerminalView::offsetOf(Pos pos) const
{
    // Counts back from the end to spare the walk: for "ab" and "cde" the total is 6, so column 1
    // of the last line is 6 - 3 + 1 = 4.
    if (pos.line == int(lines.size()) - 1)
        return totalLength - int(lines.back().text.size()) + pos.column;
    int offset = 0;
    for (int i = 0; i < pos.line; ++i)
        offset += int(lines[i].text.size()) + 1;
    return offset + pos.column;
}

TerminalView::Pos TerminalView::posOf(int offset) const
{
    int remaining = std::clamp(offset, 0, totalLength);
    for (int i = 0; i < int(lines.size()); ++i) {
        const int length = int(lines[i].text.size());
        // An offset at a line's end stays on that line: for "ab" and "cde", 2 is the end of the
        // first line and 3 the start of the second.
        if (remaining <= length)
            return Pos{i, remaining};
        remaining -= length + 1;
    }
    return endPos();
}

TerminalView::Pos TerminalView::endPos() const
{
    return Pos{int(lines.size()) - 1, int(lines.back().text.size())};
}

// ---- Editing ----

void TerminalView::replace(Pos from, Pos to, QStringView text)
{
    // from must not lie after to. Offsets and removed text are gathered now, while the old lines
    // still exist.
    const bool accessible = accessibilityActive();
    const int position = accessible ? offsetOf(from) : 0;
    const QString removed = accessible ? textBetween(from, to) : QString();
    int removedRows = 0;
    // This may be negative until the lines between are added: from column 3 of a five-character
    // line to column 2 of the next gives 2 - 3 + 5 + 1 = 5.
    int removedLength = to.column - from.column;
    for (int i = from.line; i <= to.line; ++i) {
        removedRows += lines[i].rows();
        if (i < to.line)
            removedLength += int(lines[i].text.size()) + 1;
    }
    // Set aside before its line is erased. It goes back behind the last inserted part, after the
    // caret column has been read, so the caret ends up between the two.
    const QString tail = lines[to.line].text.mid(to.column);
    lines.erase(lines.begin() + from.line + 1, lines.begin() + to.line + 1);
    lines[from.line].text.truncate(from.column);

    // An empty text still gives one empty part, so a plain deletion takes the same path.
    const QList<QStringView> parts = text.split(kLineBreak);
    lines[from.line].text.append(parts.front());
    for (int i = 1; i < int(parts.size()); ++i)
        lines.insert(lines.begin() + from.line + i, Line{parts[i].toString(), {}});
    const int lastLine = from.line + int(parts.size()) - 1;
    const int caretColumn = int(lines[lastLine].text.size());
    lines[lastLine].text.append(tail);

    int addedRows = 0;
    for (int i = from.line; i <= lastLine; ++i) {
        rewrap(lines[i]);
        addedRows += lines[i].rows();
    }
    // Both counts cover the touched lines whole, so rows that come or go only through new wrapping
    // are included.
    totalRows += addedRows - removedRows;
    totalLength += int(text.size()) - removedLength;
    caret = anchor = Pos{lastLine, caretColumn};
    // A replacement is reported as a removal and then an insertion at the same offset.
    if (!removed.isEmpty())
        noteRemoved(position, removed);
    if (accessible && !text.isEmpty())
        noteInserted(position, text.toString());
    contentChanged();
}

QString TerminalView::textBetween(Pos from, Pos to) const
{
    if (!(from < to))
        return QString();
    if (from.line == to.line)
        return lines[from.line].text.mid(from.column, to.column - from.column);
    QString result = lines[from.line].text.mid(from.column);
    for (int i = from.line + 1; i < to.line; ++i)
        result += kLineBreak + lines[i].text;
    result += kLineBreak;
    result += QStringView(lines[to.line].text).left(to.column);
    return result;
}

// Crossing a line break counts as one step, and at the end of the text the position comes back
// unchanged.
TerminalView::Pos TerminalView::stepForward(Pos pos) const
{
    if (pos.column < int(lines[pos.line].text.size()))
        return Pos{pos.line, pos.column + 1};
    if (pos.line < int(lines.size()) - 1)
        return Pos{pos.line + 1, 0};
    return pos;
}

// At the start of the text the position comes back unchanged, so Backspace there removes nothing.
TerminalView::Pos TerminalView::stepBack(Pos pos) const
{
    if (pos.column > 0)
        return Pos{pos.line, pos.column - 1};
    if (pos.line > 0)
        return Pos{pos.line - 1, int(lines[pos.line - 1].text.size())};
    return pos;
}

TerminalView::Pos TerminalView::rowMove(int rows) const
{
    const Line& line = lines[caret.line];
    // Measured within the wrapped row and taken anew for each move, so after a shorter row the
    // caret keeps the shorter column.
    const int column = caret.column - rowStart(line, rowOfColumn(line, caret.column));
    return posInRow(rowRef(globalRow(caret) + rows), column);
}

void TerminalView::moveCaret(Pos to, bool select)
{
    caret = to;
    // An anchor left in place extends the selection; one that follows the caret drops it.
    if (!select)
        anchor = to;
    noteCaretMoved();
    restartBlink();
    requestRepaint();
    scrollCaretIntoView();
}

void TerminalView::deleteForward()
{
    // At a line's end the step forward crosses the break, so Delete joins the next line to this
    // one.
    if (hasSelection())
        replace(selectionBegin(), selectionEnd(), {});
    else if (caret != endPos())
        replace(caret, stepForward(caret), {});
    restartBlink();
    scrollCaretIntoView();
}

// Returns true for a key it knows even when the caret cannot move, so keyPressEvent does not go on
// to type it.
bool TerminalView::navigate(const QKeyEvent* event)
{
    const bool select = event->modifiers() & Qt::ShiftModifier;
    const bool toEnds = event->modifiers() & Qt::ControlModifier;
    const Line& line = lines[caret.line];
    const RowRef row{caret.line, rowOfColumn(line, caret.column)};
    switch (event->key()) {
    case Qt::Key_Left:
        // Without Shift, Left and Right first collapse a selection to its near end and do not
        // step.
        moveCaret(!select && hasSelection() ? selectionBegin() : stepBack(caret), select);
        return true;
    case Qt::Key_Right:
        moveCaret(!select && hasSelection() ? selectionEnd() : stepForward(caret), select);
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
        // Home and End work on the wrapped row and not the whole line; with Ctrl they go to the
        // ends of the text.
        moveCaret(toEnds ? Pos{} : posInRow(row, 0), select);
        return true;
    case Qt::Key_End:
        moveCaret(toEnds ? endPos() : posInRow(row, INT_MAX), select);
        return true;
    case Qt::Key_Delete:
        deleteForward();
        return true;
    default:
        return false;
    }
}

// Gives the characters a key stands for, with fixed ones for the keys whose text should not depend
// on the platform. An empty result means the key is not for the terminal: keyPressEvent ignores
// it.
QString TerminalView::keyText(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & Qt::ControlModifier) {
        // Ctrl with Alt is AltGr on some platforms: its text is the character meant.
        const char16_t code = (modifiers & Qt::AltModifier) ? 0 : controlCode(event->key());
        if (code != 0)
            return QString(QChar(code));
    } else if (modifiers & Qt::AltModifier) {
        return QString(); // Alt with a key belongs to the window's menus
    }
    return event->text();
}

void TerminalView::typeUnit(QChar unit)
{
    // Listeners get the unit before the view does, and one that is null after the signal is not
    // inserted.
    emit keyPress(unit);
    if (unit.isNull())
        return;
    if (unit == u'\r')
        insertAtCaret(QString(kLineBreak));
    else if (unit == u'\b' && !hasSelection())
        replace(stepBack(caret), caret, {});
    else if (unit == u'\b')
        insertAtCaret(QString());
    else
        insertAtCaret(QString(unit));
    restartBlink();
    scrollCaretIntoView();
}

// ---- Repainting and notifications ----

void TerminalView::contentChanged()
{
    // endUpdate does this work once for all changes of the update.
    if (updateDepth > 0)
        return;
    updateScrollBar();
    requestPacedRepaint();
}

void TerminalView::requestPacedRepaint()
{
    if (repaintTimer.isActive())
        return;
    // If the last paint began 10 ms ago the timer waits 6 ms more; after 16 ms, or before the
    // first paint, the update is requested at once.
    const qint64 wait = sinceRepaint.isValid() ? kRepaintInterval.count() - sinceRepaint.elapsed() : 0;
    if (wait <= 0)
        viewport()->update();
    else
        repaintTimer.start(int(wait), Qt::PreciseTimer, this);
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
    // The value is the top row, so 100 rows with a page of 30 give a maximum of 70. Qt pulls the
    // current value into a range that shrinks.
    bar->setRange(0, std::max(0, totalRows - page));
}

void TerminalView::restartBlink()
{
    caretShown = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers one full cycle of on and off, so the caret toggles at half of it.
    // Below 2 the half would be 0, and the caret stays shown without blinking.
    if (hasFocus() && flashTime >= 2)
        blinkTimer.start(flashTime / 2, this);
    else
        blinkTimer.stop();
}

void TerminalView::noteInserted(int position, const QString& text)
{
    // Text that continues the waiting insert joins it: after "ab" at 10, text for 12 is added to
    // it, so a rendered block makes one event and not one for each byte. A negative position means
    // nothing is waiting.
    if (pendingInsert.position >= 0 && pendingInsert.position + int(pendingInsert.text.size()) == position) {
        pendingInsert.text += text;
    } else {
        sendPendingInsert();
        pendingInsert = PendingInsert{position, text};
    }
    caretNotePending = true;
    if (updateDepth == 0)
        flushAccessibility();
}

void TerminalView::noteRemoved(int position, const QString& text)
{
    // The waiting insert goes first, because its offset refers to the text as it was before this
    // removal.
    sendPendingInsert();
    QAccessibleTextRemoveEvent event(this, position, text);
    QAccessible::updateAccessibility(&event);
    caretNotePending = true;
}

bool TerminalView::accessibilityActive() const
{
    // Asked once per update: rendering inserts byte by byte.
    return updateDepth > 0 ? accessibleInUpdate : QAccessible::isActive();
}

void TerminalView::noteCaretMoved()
{
    if (!accessibilityActive())
        return;
    caretNotePending = true;
    if (updateDepth == 0)
        flushAccessibility();
}

void TerminalView::sendPendingInsert()
{
    if (pendingInsert.position < 0)
        return;
    QAccessibleTextInsertEvent event(this, pendingInsert.position, pendingInsert.text);
    // Emptied before the event goes out, so a call back into the view during delivery cannot send
    // the same text twice.
    pendingInsert = PendingInsert{};
    QAccessible::updateAccessibility(&event);
}

void TerminalView::flushAccessibility()
{
    // Accessibility may have gone off since these were noted; they are dropped so that old offsets
    // are not reported later.
    if (!QAccessible::isActive()) {
        pendingInsert = PendingInsert{};
        caretNotePending = false;
        return;
    }
    sendPendingInsert();
    if (!caretNotePending)
        return;
    caretNotePending = false;
    if (hasSelection()) {
        QAccessibleTextSelectionEvent event(this, offsetOf(selectionBegin()), offsetOf(selectionEnd()));
        QAccessible::updateAccessibility(&event);
    }
    QAccessibleTextCursorEvent event(this, caretPosition());
    QAccessible::updateAccessibility(&event);
}

// ---- Events ----

void TerminalView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    sinceRepaint.start();
    repaintTimer.stop();
    QPainter painter(viewport());
    painter.setFont(font());
    const QPalette& colours = palette();
    const bool selecting = hasSelection();
    const Pos begin = selectionBegin();
    const Pos end = selectionEnd();
    const int height = viewport()->height();

    RowRef ref = rowRef(verticalScrollBar()->value());
    for (int y = 0; y < height && ref.line < int(lines.size()); y += lineHeight) {
        const Line& line = lines[ref.line];
        const int start = rowStart(line, ref.row);
        const int stop = rowEnd(line, ref.row);
        const bool lastRow = ref.row == line.rows() - 1;

        // The selected columns of this row; a selected line break shows as one more cell.
        int selectedFrom = stop;
        // With both ends at stop the selection is empty and the row is drawn as one plain span.
        int selectedTo = stop;
        bool breakSelected = false;
        if (selecting && !(ref.line < begin.line) && !(end.line < ref.line)) {
            // Clamping handles wrapped lines: a selection that starts at column 25 becomes the
            // empty range 20 to 20 on a row from 0 to 20.
            selectedFrom = ref.line == begin.line ? std::clamp(begin.column, start, stop) : start;
            selectedTo = ref.line == end.line ? std::clamp(end.column, start, stop) : stop;
            breakSelected = lastRow && ref.line < end.line && selectedFrom <= stop;
        }
        const auto xOf = [&](int column) { return qreal(column - start) * advance; };
        if (selectedFrom < selectedTo || breakSelected) {
            const qreal right = xOf(selectedTo) + (breakSelected ? advance : 0);
            painter.fillRect(QRectF(xOf(selectedFrom), y, right - xOf(selectedFrom), lineHeight),
                             colours.highlight());
        }

        int i = start;
        while (i < stop) {
            const bool selected = i >= selectedFrom && i < selectedTo;
            // A row has up to three spans of one colour each: with columns 2 to 5 selected out of
            // 8, they are 0 to 2, 2 to 5 and 5 to 8.
            const int spanEnd = selected ? selectedTo : (i < selectedFrom ? selectedFrom : stop);
            painter.setPen(selected ? colours.color(QPalette::HighlightedText)
                                    : colours.color(QPalette::Text));
            paintSpan(painter, line.text.constData(), i, spanEnd, xOf(i), y);
            i = spanEnd;
        }

        if (lastRow) {
            ref = RowRef{ref.line + 1, 0};
        } else {
            ++ref.row;
        }
    }

    if (hasFocus() && caretShown) {
        // Drawn after the text so that it lies on top; when the caret is scrolled away its cell
        // falls outside the viewport.
        const QRect cell = cellRect(caret);
        painter.fillRect(QRect(cell.left(), cell.top(), kCaretWidth, cell.height()),
                         colours.color(QPalette::Text));
    }
}

void TerminalView::paintSpan(QPainter& painter, const QChar* chars, int from, int to, qreal x, int y)
{
    // Glyphs go out by index at their cells: no shaping, and every character keeps its column.
    runGlyphs.clear();
    runPositions.clear();
    const qreal baseline = y + ascent;
    for (int i = from; i < to; ++i, x += advance) {
        const QChar c = chars[i];
        if (c == kBlank)
            continue;
        // A control character shows as a small box and a tab as an empty cell, and both keep their
        // one column.
        if (isControl(c)) {
            if (c != u'\t')
                painter.drawRect(QRectF(x + 1, y + 2, advance - 3, lineHeight - 5));
            continue;
        }
        // Half of a surrogate pair has no glyph of its own, so it gets 0 and takes the fallback
        // path below.
        const quint32 glyph = c.isSurrogate() ? 0 : glyphFor(c);
        if (glyph != 0) {
            runGlyphs.push_back(glyph);
            runPositions.emplace_back(x, baseline);
            continue;
        }
        // Not in the terminal font: let the font fallback draw it in its cell.
        const int length = c.isHighSurrogate() && i + 1 < to && chars[i + 1].isLowSurrogate() ? 2 : 1;
        painter.drawText(QPointF(x, baseline), QString(chars + i, length));
        // A surrogate pair fills two columns: one step is added here and the loop adds the other.
        i += length - 1;
        x += (length - 1) * advance;
    }
    if (runGlyphs.empty())
        return;
    QGlyphRun run;
    run.setRawFont(rawFont);
    // The run refers to these arrays without copying them, so they must stay unchanged until
    // drawGlyphRun has returned.
    run.setRawData(runGlyphs.data(), runPositions.data(), int(runGlyphs.size()));
    painter.drawGlyphRun(QPointF(), run);
}

quint32 TerminalView::glyphFor(QChar c)
{
    const auto known = glyphs.constFind(c.unicode());
    if (known != glyphs.cend())
        return *known;
    quint32 glyph = 0;
    // Goes in as the room for glyphs and comes back as the number written.
    int count = 1;
    if (!rawFont.glyphIndexesForChars(&c, 1, &glyph, &count) || count != 1)
        glyph = 0;
    // A missing glyph is stored as 0 too, so the font is asked only once for each character.
    glyphs.insert(c.unicode(), glyph);
    return glyph;
}

void TerminalView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    setColumns(columnsFor(viewport()->width()));
    // setColumns returns early when the width gives the same columns, but a new height still
    // changes the page.
    updateScrollBar();
}

void TerminalView::keyPressEvent(QKeyEvent* event)
{
    if (navigate(event)) {
        event->accept();
        return;
    }
    const QString units = keyText(event);
    if (units.isEmpty()) {
        // An ignored key goes on to the parent widget.
        event->ignore();
        return;
    }
    for (const QChar unit : units)
        typeUnit(unit);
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
    // The anchor stays where the press put it, so a drag selects from there; posAt clamps points
    // outside the text.
    if (event->buttons() & Qt::LeftButton)
        moveCaret(posAt(event->position().toPoint()), true);
}

bool TerminalView::event(QEvent* event)
{
    // Accepting this event makes Qt deliver the key as an ordinary press instead of triggering a
    // shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        // Typed control keys are characters for the terminal, not the window's shortcuts.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isNavigationKey(key->key()) || !keyText(key).isEmpty()) {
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
    // paintEvent reads the scroll bar itself, so the distances are not needed; this way scrolling
    // is paced and waits during an update.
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
    blinkTimer.stop();
    // The caret is drawn only with focus, so it has to be painted away now.
    viewport()->update();
}

void TerminalView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == repaintTimer.timerId()) {
        // The timer would go on firing; each delayed repaint needs it once.
        repaintTimer.stop();
        viewport()->update();
        return;
    }
    if (event->timerId() != blinkTimer.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    caretShown = !caretShown;
    // Blinking changes nothing but the caret, so its cell is enough.
    viewport()->update(cellRect(caret));
}

bool TerminalView::focusNextPrevChild(bool next)
{
    Q_UNUSED(next);
    return false; // Tab is a character for the terminal
}
