// SPDX-License-Identifier: MIT
#include "TerminalView.h"

#include "TerminalViewAccessible.h"
#include "TypedKeys.h"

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
constexpr std::chrono::milliseconds kRepaintInterval{16};

QFont terminalFont()
{
    const QString preferred = QStringLiteral("Courier New");
    QFont font = QFontDatabase::hasFamily(preferred) ? QFont(preferred)
                                                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kFontPixelSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setKerning(false);
    return font;
}

bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

bool containsLineBreak(QStringView text)
{
    return text.contains(TerminalLines::kLineBreak);
}

// What a style's colours come to on this view: reverse swaps them, faint moves the text halfway
// to its background.
struct SpanColours {
    QColor text;
    QColor background;
    bool ownBackground = false;
};

SpanColours spanColours(const TextStyle& style, const QPalette& palette)
{
    const auto colour = [](TextStyle::Colour rgba, const QColor& view) {
        return rgba == TextStyle::kViewColour ? view : QColor::fromRgba(rgba);
    };
    SpanColours colours{colour(style.foreground, palette.color(QPalette::Text)),
                        colour(style.background, palette.color(QPalette::Base)),
                        style.background != TextStyle::kViewColour};
    if (style.has(TextStyle::Reverse)) {
        std::swap(colours.text, colours.background);
        colours.ownBackground = true;
    }
    if (style.has(TextStyle::Faint)) {
        colours.text.setRgbF((colours.text.redF() + colours.background.redF()) / 2,
                             (colours.text.greenF() + colours.background.greenF()) / 2,
                             (colours.text.blueF() + colours.background.blueF()) / 2);
    }
    return colours;
}

} // namespace

TerminalView::TerminalView(QWidget* parent) : QAbstractScrollArea(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&TerminalViewAccessible::create);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setFont(terminalFont());
    const QFontMetricsF metrics(font());
    advance = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('0')));
    lineHeight = std::max(1, qCeil(metrics.lineSpacing()));
    ascent = qCeil(metrics.ascent());
    faces[0] = Face{true, font(), QRawFont::fromFont(font()), {}};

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
        lines.deleteFirstRows(rows, accessibilityActive() ? &removedText : nullptr);
    noteTrimmed(removed, removedText);
}

void TerminalView::trimToRowLimit()
{
    if (lines.rowCount() <= TerminalLines::kRowLimit)
        return;
    QString removedText;
    const TerminalLines::Removed removed =
        lines.trimToRowLimit(accessibilityActive() ? &removedText : nullptr);
    noteTrimmed(removed, removedText);
}

void TerminalView::noteTrimmed(TerminalLines::Removed removed, const QString& removedText)
{
    caret = anchor = Pos{};
    if (removed.length > 0 && accessibilityActive())
        noteRemoved(0, removedText);
    noteCaretMoved();
    // Inside an update the shift waits for its end, so the scroll bar moves once per rendering call.
    if (updateDepth > 0)
        pendingRowShift += removed.rows;
    else
        verticalScrollBar()->setValue(verticalScrollBar()->value() - removed.rows);
    contentChanged();
}

void TerminalView::caretToEnd()
{
    syncColumns();
    caret = anchor = lines.endPos();
    noteCaretMoved();
    requestRepaint();
    scrollCaretIntoView();
}

void TerminalView::insertAtCaret(QStringView text, const TextStyle& style)
{
    if (text.isEmpty() && !hasSelection())
        return;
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
    const int position = lines.length();
    lines.append(text, style);
    caret = anchor = lines.endPos();
    if (accessibilityActive())
        noteInserted(position, text.toString());
    contentChanged();
}

void TerminalView::newLine()
{
    lines.appendLineBreak();
    caret = anchor = lines.endPos();
    if (accessibilityActive())
        noteInserted(lines.length() - 1, QString(TerminalLines::kLineBreak));
    contentChanged();
}

void TerminalView::beginUpdate()
{
    if (updateDepth++ > 0)
        return;
    accessibleInUpdate = QAccessible::isActive();
    syncColumns();
}

void TerminalView::endUpdate()
{
    if (updateDepth == 0 || --updateDepth > 0)
        return;
    // A view showing its end keeps showing it; else the rows it shows stay put after trimming.
    QScrollBar* bar = verticalScrollBar();
    const bool showingEnd = bar->value() == bar->maximum();
    updateScrollBar();
    const int shift = std::exchange(pendingRowShift, 0);
    int top = showingEnd ? bar->maximum() : bar->value() - shift;
    if (scrollPending) {
        scrollPending = false;
        top = topShowing(lines.globalRow(caret), top);
    }
    bar->setValue(top);
    requestPacedRepaint();
    flushAccessibility();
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
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', TerminalLines::kLineBreak);
    if (text.isEmpty())
        return;
    insertAtCaret(text);
    scrollCaretIntoView();
}

void TerminalView::clear()
{
    const QString removed = QAccessible::isActive() ? text() : QString();
    lines.clear();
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
    const qint64 end = qint64(start) + length;
    anchor = lines.posOf(start);
    caret = lines.posOf(int(std::clamp<qint64>(end, 0, lines.length())));
    noteCaretMoved();
    requestRepaint();
    scrollCaretIntoView();
}

// ---- Layout ----

void TerminalView::setColumns(int wanted)
{
    if (wanted == lines.columns())
        return;
    const int topLine = lines.rowRef(verticalScrollBar()->value()).line;
    lines.setColumns(wanted);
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
    setColumns(columnsFor(width - verticalScrollBar()->sizeHint().width()));
}

int TerminalView::columnsFor(int width) const
{
    return std::max(1, int(width / advance));
}

int TerminalView::visibleRows() const
{
    return std::max(1, viewport()->height() / lineHeight);
}

QRect TerminalView::cellRect(Pos pos) const
{
    const TerminalLines::Line& line = lines.line(pos.line);
    const int row = lines.globalRow(pos) - verticalScrollBar()->value();
    const int column = pos.column - lines.rowStart(line, lines.rowOfColumn(line, pos.column));
    return QRect(qFloor(column * advance), row * lineHeight, qCeil(advance), lineHeight);
}

TerminalView::Pos TerminalView::posAt(const QPoint& point) const
{
    const int row = verticalScrollBar()->value() + int(std::floor(qreal(point.y()) / lineHeight));
    return lines.posInRow(lines.rowRef(row), qRound(point.x() / advance));
}

void TerminalView::scrollToRow(int row)
{
    verticalScrollBar()->setValue(topShowing(row, verticalScrollBar()->value()));
}

int TerminalView::topShowing(int row, int top) const
{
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
    const bool accessible = accessibilityActive();
    const int position = accessible ? lines.offsetOf(from) : 0;
    const QString removed = accessible ? lines.textBetween(from, to) : QString();
    caret = anchor = lines.replace(from, to, text, style);
    if (!removed.isEmpty())
        noteRemoved(position, removed);
    if (accessible && !text.isEmpty())
        noteInserted(position, text.toString());
    contentChanged();
}

TerminalView::Pos TerminalView::rowMove(int rows) const
{
    const TerminalLines::Line& line = lines.line(caret.line);
    const int column = caret.column - lines.rowStart(line, lines.rowOfColumn(line, caret.column));
    return lines.posInRow(lines.rowRef(lines.globalRow(caret) + rows), column);
}

void TerminalView::moveCaret(Pos to, bool select)
{
    caret = to;
    if (!select)
        anchor = to;
    noteCaretMoved();
    restartBlink();
    requestRepaint();
    scrollCaretIntoView();
}

void TerminalView::deleteForward()
{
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
    const RowRef row{caret.line, lines.rowOfColumn(lines.line(caret.line), caret.column)};
    switch (event->key()) {
    case Qt::Key_Left:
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
        moveCaret(toEnds ? lines.endPos() : lines.posInRow(row, INT_MAX), select);
        return true;
    case Qt::Key_Delete:
        deleteForward();
        return true;
    default:
        return false;
    }
}

// ---- Repainting and notifications ----

void TerminalView::contentChanged()
{
    if (updateDepth > 0)
        return;
    updateScrollBar();
    requestPacedRepaint();
}

void TerminalView::requestPacedRepaint()
{
    if (repaintTimer.isActive())
        return;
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
    bar->setRange(0, std::max(0, lines.totalRows() - page));
}

void TerminalView::restartBlink()
{
    caretShown = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime >= 2)
        blinkTimer.start(flashTime / 2, this);
    else
        blinkTimer.stop();
}

void TerminalView::noteInserted(int position, const QString& text)
{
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
    pendingInsert = PendingInsert{};
    QAccessible::updateAccessibility(&event);
}

void TerminalView::flushAccessibility()
{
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
        QAccessibleTextSelectionEvent event(this, lines.offsetOf(selectionBegin()),
                                            lines.offsetOf(selectionEnd()));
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
    stopRepaintTimer();
    QPainter painter(viewport());
    const QPalette& colours = palette();
    const bool selecting = hasSelection();
    const Pos begin = selectionBegin();
    const Pos end = selectionEnd();
    const int height = viewport()->height();

    RowRef ref = lines.rowRef(verticalScrollBar()->value());
    for (int y = 0; y < height && ref.line < lines.lineCount(); y += lineHeight) {
        const TerminalLines::Line& line = lines.line(ref.line);
        const int start = lines.rowStart(line, ref.row);
        const int stop = lines.rowEnd(line, ref.row);
        const bool lastRow = ref.row == line.rows() - 1;

        // The selected columns of this row; a selected line break shows as one more cell.
        int selectedFrom = stop;
        int selectedTo = stop;
        bool breakSelected = false;
        if (selecting && !(ref.line < begin.line) && !(end.line < ref.line)) {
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

        // Spans end where the selection or a style run does.
        int i = start;
        while (i < stop) {
            const bool selected = i >= selectedFrom && i < selectedTo;
            const int spanEnd =
                line.styles.runEnd(i, selected ? selectedTo : (i < selectedFrom ? selectedFrom : stop));
            const TextStyle style = line.styles.at(i);
            const SpanColours spanColour = spanColours(style, colours);
            const QRectF cells(xOf(i), y, xOf(spanEnd) - xOf(i), lineHeight);
            if (!selected && spanColour.ownBackground)
                painter.fillRect(cells, spanColour.background);
            painter.setPen(selected ? colours.color(QPalette::HighlightedText) : spanColour.text);
            paintSpan(painter, faceFor(style), line.text.constData(), i, spanEnd, xOf(i), y);
            if (style.has(TextStyle::Underline)) {
                const qreal under = y + ascent + 1.5;
                painter.drawLine(QPointF(cells.left(), under), QPointF(cells.right(), under));
            }
            i = spanEnd;
        }

        if (lastRow) {
            ref = RowRef{ref.line + 1, 0};
        } else {
            ++ref.row;
        }
    }

    if (hasFocus() && caretShown) {
        const QRect cell = cellRect(caret);
        painter.fillRect(QRect(cell.left(), cell.top(), kCaretWidth, cell.height()),
                         colours.color(QPalette::Text));
    }
}

void TerminalView::paintSpan(QPainter& painter, Face& face, const QChar* chars, int from, int to, qreal x,
                             int y)
{
    // Glyphs go out by index at their cells: no shaping, and every character keeps its column.
    runGlyphs.clear();
    runPositions.clear();
    const qreal baseline = y + ascent;
    for (int i = from; i < to; ++i, x += advance) {
        const QChar c = chars[i];
        if (c == TerminalLines::kBlank)
            continue;
        if (isControl(c)) {
            if (c != u'\t')
                painter.drawRect(QRectF(x + 1, y + 2, advance - 3, lineHeight - 5));
            continue;
        }
        const quint32 glyph = c.isSurrogate() ? 0 : glyphFor(face, c);
        if (glyph != 0) {
            runGlyphs.push_back(glyph);
            runPositions.emplace_back(x, baseline);
            continue;
        }
        // Not in the terminal font: let the font fallback draw it in its cell.
        const int length = c.isHighSurrogate() && i + 1 < to && chars[i + 1].isLowSurrogate() ? 2 : 1;
        painter.setFont(face.font);
        painter.drawText(QPointF(x, baseline), QString(chars + i, length));
        i += length - 1;
        x += (length - 1) * advance;
    }
    if (runGlyphs.empty())
        return;
    QGlyphRun run;
    run.setRawFont(face.rawFont);
    run.setRawData(runGlyphs.data(), runPositions.data(), int(runGlyphs.size()));
    painter.drawGlyphRun(QPointF(), run);
}

TerminalView::Face& TerminalView::faceFor(const TextStyle& style)
{
    const bool bold = style.has(TextStyle::Bold);
    const bool italic = style.has(TextStyle::Italic);
    Face& face = faces[(bold ? 1 : 0) + (italic ? 2 : 0)];
    if (!face.made) {
        face.made = true;
        face.font = font();
        face.font.setBold(bold);
        face.font.setItalic(italic);
        face.rawFont = QRawFont::fromFont(face.font);
    }
    return face;
}

quint32 TerminalView::glyphFor(Face& face, QChar c)
{
    const auto known = face.glyphs.constFind(c.unicode());
    if (known != face.glyphs.cend())
        return *known;
    quint32 glyph = 0;
    int count = 1;
    if (!face.rawFont.glyphIndexesForChars(&c, 1, &glyph, &count) || count != 1)
        glyph = 0;
    face.glyphs.insert(c.unicode(), glyph);
    return glyph;
}

void TerminalView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    syncedWidth = -1;
    setColumns(columnsFor(viewport()->width()));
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
    if (event->type() == QEvent::StyleChange)
        syncedWidth = -1;
    if (event->type() == QEvent::ShortcutOverride) {
        // Typed control keys are characters for the terminal, not the window's shortcuts.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (TypedKeys::IsNavigation(key->key()) || !TypedKeys::Units(*key).isEmpty()) {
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
    viewport()->update();
}

void TerminalView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == repaintTimer.timerId()) {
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
