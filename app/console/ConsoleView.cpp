// SPDX-License-Identifier: MIT
#include "ConsoleView.h"

#include "TerminalFont.h"
#include "TextViewAccessible.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>
#include <algorithm>
#include <chrono>

namespace {

// Draws the shared screen, turns keys, mouse and clipboard into selections or bytes, and offers
// the text to accessibility. Received bytes go to the parser's worker, which posts takeParsed()
// back to this thread; that collects answers, updates the scroll bar and asks for a paced repaint.
// Each look at the screen holds its lock, which is not recursive, so it has to be released before
// calling a method that takes it or emitting a signal whose listeners might. Selection ends use
// row numbers that stay valid while the scrollback moves.
constexpr int kStartRows = 24;
constexpr int kStartColumns = 80;
constexpr std::chrono::milliseconds kRepaintInterval{16};
constexpr int kMargin = 2;
constexpr int kFaceAttributes = TextStyle::Bold | TextStyle::Italic | TextStyle::Underline;

bool isWordCharacter(std::uint32_t character)
{
    // The second cell of a wide character and a never written cell both hold 0.
    if (character == 0)
        return false;
    const char32_t c = char32_t(character);
    // The punctuation lets a double click take a path such as /dev/ttyUSB0 whole.
    return QChar::isLetterOrNumber(c) || c == U'_' || c == U'-' || c == U'.' || c == U'/' || c == U'~';
}

QColor colourOf(TextStyle::Colour rgba, const QColor& view)
{
    return rgba == TextStyle::kViewColour ? view : QColor::fromRgba(rgba);
}

} // namespace

ConsoleView::ConsoleView(const int& useCrLf, QWidget* parent)
    : QAbstractScrollArea(parent),
      parser(kStartRows, kStartColumns,
             [this] { QMetaObject::invokeMethod(this, &ConsoleView::takeParsed, Qt::QueuedConnection); }),
      useCrLf(useCrLf)
{
    TextViewAccessible::install();
    setAccessibleName(tr("Console"));

    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Only a move by the user decides whether the view follows the output; updateScrollBar()
        // raises the flag around its own changes.
        if (!settingScrollBar)
            followBottom = value >= verticalScrollBar()->maximum();
    });

    menu = new QMenu(this);
    actionCopy = menu->addAction(tr("Copy"), this, &ConsoleView::copy);
    actionPaste = menu->addAction(tr("Paste"), this, qOverload<>(&ConsoleView::paste));
    actionClear = menu->addAction(tr("Clear"), this, &ConsoleView::clear);
    menu->addSeparator();
    actionBackspace = menu->addAction(tr("Backspace Sends ^H"));
    actionBackspace->setCheckable(true);
    connect(actionBackspace, &QAction::toggled, this, &ConsoleView::setBackspaceSendsBs);
    actionLarger = menu->addAction(tr("Larger Text"), this, [this] { setFontPixelSize(pixelSize + 1); });
    actionSmaller = menu->addAction(tr("Smaller Text"), this, [this] { setFontPixelSize(pixelSize - 1); });

    // Started first: the font's fitting already asks for a repaint, paced by it.
    sinceRepaint.start();
    applyFont();
}

ConsoleView::~ConsoleView() = default;

void ConsoleView::receive(const char* bytes, qsizetype count)
{
    if (count <= 0)
        return;
    parser.feed(bytes, count);
}

void ConsoleView::takeParsed()
{
    // Acknowledged before the screen is read. A slice parsed after this posts a new note, so no
    // change is left unseen; the other way round, one between the reading and the acknowledgement
    // would be.
    parser.acknowledge();
    QByteArray answers;
    {
        const ConsoleParser::Access screen = parser.access();
        // Taken under the lock but emitted after it is released, since a listener may read the
        // console.
        answers = screen->takeOutput();
        // A selection whose rows left the scrollback goes with them.
        if (hasSelection() && selectionBegin().row < screen->droppedRows())
            anchor = caret = CellPos{};
    }
    changed();
    if (!answers.isEmpty())
        emit answered(answers);
}

void ConsoleView::copy() const
{
    const QString selection = selectedText();
    if (!selection.isEmpty())
        QGuiApplication::clipboard()->setText(selection);
}

void ConsoleView::paste()
{
    paste(QGuiApplication::clipboard()->text());
}

void ConsoleView::paste(QString text)
{
    if (text.isEmpty())
        return;
    // Line ends go as Enter sends them. An escape would let pasted text end a bracketed paste
    // early and run as typed commands, so none goes.
    text.replace(QLatin1String("\r\n"), QLatin1String("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    QByteArray bytes = text.toUtf8();
    bytes.replace('\x1b', QByteArray());
    if (useCrLf)
        bytes.replace("\r", "\r\n");
    scrollToBottom();
    // Typed with the screen let go: whoever hears it may read the console.
    const QByteArray sequence = parser.settled()->pasteSequence(bytes);
    type(sequence);
}

void ConsoleView::clear()
{
    // Waits for what was already fed, or output from before the clear would appear after it.
    parser.settled()->clear();
    anchor = caret = CellPos{};
    followBottom = true;
    changed();
}

void ConsoleView::setBackspaceSendsBs(bool on)
{
    // Also ends the round trip through the menu: setChecked() below fires toggled, which calls
    // this again with the value already stored.
    if (keyOptions.backspaceSendsBs == on)
        return;
    keyOptions.backspaceSendsBs = on;
    actionBackspace->setChecked(on);
    emit backspaceSendsChanged(on);
}

void ConsoleView::setFontPixelSize(int size)
{
    size = std::clamp(size, kSmallestFontPixelSize, kLargestFontPixelSize);
    // A size already at its limit ends here, without a new font or a signal.
    if (size == pixelSize)
        return;
    pixelSize = size;
    applyFont();
    emit fontPixelSizeChanged(size);
}

void ConsoleView::applyFont()
{
    setFont(terminalFont(pixelSize));
    const QFontMetricsF metrics(font());
    // Kept fractional, so column positions do not drift by a rounding error per cell. At least 1,
    // as fitScreen() and cellAt() divide by it.
    advance = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('0')));
    lineHeight = std::max(1, qCeil(metrics.lineSpacing()));
    ascent = qCeil(metrics.ascent());
    // The index is the attribute mask itself, so paintRow() finds the face for bold and italic
    // text without building a font.
    for (std::size_t attributes = 0; attributes < faces.size(); ++attributes) {
        QFont& face = faces[attributes];
        face = font();
        face.setBold(attributes & TextStyle::Bold);
        face.setItalic(attributes & TextStyle::Italic);
        face.setUnderline(attributes & TextStyle::Underline);
    }
    actionLarger->setEnabled(pixelSize < kLargestFontPixelSize);
    actionSmaller->setEnabled(pixelSize > kSmallestFontPixelSize);
    // The same viewport holds another number of cells in the new font.
    fitScreen();
}

void ConsoleView::fitScreen()
{
    // A height of 600 with lines of 16 gives (600 - 4) / 16 = 37 rows. A viewport too small for
    // one still gives 1.
    const int rows = std::max(1, (viewport()->height() - 2 * kMargin) / lineHeight);
    const int columns = std::max(1, int((viewport()->width() - 2 * kMargin) / advance));
    // The temporary Access ends with this statement, which frees the lock before changed() takes
    // it again.
    parser.access()->resize(rows, columns);
    changed();
}

void ConsoleView::changed()
{
    updateScrollBar();
    // A pending repaint will show this change too.
    if (repaintTimer.isActive())
        return;
    const auto waited = std::chrono::milliseconds(sinceRepaint.elapsed());
    // Five milliseconds after the last paint the timer is set for the remaining 11; after 16 or
    // more the repaint is asked for at once.
    if (waited >= kRepaintInterval)
        viewport()->update();
    else
        repaintTimer.start(int((kRepaintInterval - waited).count()), this);
}

void ConsoleView::timerEvent(QTimerEvent* event)
{
    // Other timers belong to the base class, which needs its own events.
    if (event->timerId() != repaintTimer.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // The basic timer repeats until stopped, and changed() takes an active one for a pending
    // repaint.
    repaintTimer.stop();
    viewport()->update();
}

void ConsoleView::updateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    int maximum = 0;
    int rows = 0;
    std::int64_t dropped = 0;
    {
        const ConsoleParser::Access screen = parser.access();
        // The bar's value is the index of the first visible row, so its maximum is the
        // scrollback's size, where the live screen begins.
        maximum = screen->scrollbackRows();
        rows = screen->rows();
        dropped = screen->droppedRows();
    }
    // Rows that left the scrollback's front take the view's top with them, so a view scrolled
    // back keeps showing the same rows while output goes on.
    const auto left = int(std::min<std::int64_t>(dropped - droppedSeen, maximum));
    droppedSeen = dropped;
    // Both setRange() and setValue() can emit valueChanged, which would otherwise change
    // followBottom.
    settingScrollBar = true;
    const int shown = followBottom ? maximum : std::max(0, bar->value() - left);
    // The range goes first, or setValue() would be cut to the old maximum.
    bar->setRange(0, maximum);
    bar->setPageStep(rows);
    bar->setValue(std::min(shown, maximum));
    settingScrollBar = false;
}

void ConsoleView::scrollToBottom()
{
    followBottom = true;
    updateScrollBar();
    viewport()->update();
}

int ConsoleView::topRow() const
{
    return verticalScrollBar()->value();
}

void ConsoleView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void ConsoleView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    fitScreen();
}

void ConsoleView::type(const QByteArray& bytes)
{
    if (!bytes.isEmpty())
        emit typed(bytes);
}

// Carries the shortcut out as well as recognising it; true means the key is used up and must not
// reach the device.
bool ConsoleView::handlesShortcut(const QKeyEvent& event) const
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    // An exact match, so the same keys with Alt added still go to the device.
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && (key == Qt::Key_C || key == Qt::Key_V)) {
        key == Qt::Key_C ? copy() : const_cast<ConsoleView*>(this)->paste();
        return true;
    }
    if (modifiers == Qt::ShiftModifier && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        QScrollBar* bar = verticalScrollBar();
        // Shift+PageUp moves back by one screen, since the page step is the number of rows.
        bar->setValue(bar->value() + (key == Qt::Key_PageUp ? -1 : 1) * bar->pageStep());
        return true;
    }
    return false;
}

void ConsoleView::keyPressEvent(QKeyEvent* event)
{
    if (handlesShortcut(*event))
        return;
    // Read afresh at each key, so a changed setting applies to the next one.
    keyOptions.crlf = useCrLf != 0;
    // Settled, so the modes the device set in what came before the key apply to it.
    const QByteArray bytes = ConsoleKeyboard::bytesFor(*event, keyOptions, *parser.settled());
    if (bytes.isEmpty()) {
        // Ignored, so that a key the console has no use for can go on to the parent.
        event->ignore();
        return;
    }
    if (!followBottom)
        scrollToBottom();
    // The lock was released with the statement that made the bytes, so listeners may read the
    // screen.
    type(bytes);
}

bool ConsoleView::event(QEvent* event)
{
    // The window's shortcuts never take a key the device is waiting for.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool ours = modifiers == (Qt::ControlModifier | Qt::ShiftModifier) &&
                          (key->key() == Qt::Key_C || key->key() == Qt::Key_V);
        // Only whether there are bytes counts here, so the line end option need not be fresh.
        // Accepting makes Qt deliver the key as an ordinary key press.
        if (ours || !ConsoleKeyboard::bytesFor(*key, keyOptions, *parser.settled()).isEmpty()) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool ConsoleView::focusNextPrevChild(bool)
{
    return false; // Tab goes to the device
}

ConsoleView::CellPos ConsoleView::cellAt(const ConsoleScreen& screen, const QPoint& point) const
{
    // A point above or below the viewport, as in a drag, is taken to the first or last visible
    // row.
    const int visibleRow = std::clamp((point.y() - kMargin) / lineHeight, 0, screen.rows() - 1);
    const int index = std::min(topRow() + visibleRow, screen.totalRows() - 1);
    // Rounds to the nearest boundary between cells, as a text caret does: with an advance of 8, x
    // 15 gives 13 / 8, so column 2. The result may equal columns(), the end of the row.
    const int column = std::clamp(qRound((point.x() - kMargin) / advance), 0, screen.columns());
    return {screen.droppedRows() + index, column};
}

void ConsoleView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Equal ends make an empty selection, so a plain click clears the old one.
    anchor = caret = cellAt(*parser.access(), event->position().toPoint());
    viewport()->update();
}

void ConsoleView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls, so a selection can reach into the scrollback.
    QScrollBar* bar = verticalScrollBar();
    if (point.y() < 0)
        bar->setValue(bar->value() - 1);
    else if (point.y() > viewport()->height())
        bar->setValue(bar->value() + 1);
    // Worked out after the scroll, so the caret lands on a row that has just come into view.
    caret = cellAt(*parser.access(), point);
    viewport()->update();
}

void ConsoleView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Held to the end, so that the row number, its index and the cells all belong to the same
    // state of the screen.
    const ConsoleParser::Access screen = parser.access();
    const CellPos at = cellAt(*screen, event->position().toPoint());
    const ConsoleRow& cells = screen->row(int(at.row - screen->droppedRows()));
    const int count = int(cells.size());
    // cellAt() can return the column after the last cell.
    int column = std::min(at.column, count - 1);
    if (column < 0 || !isWordCharacter(cells[std::size_t(column)].character()))
        return;
    int begin = column;
    while (begin > 0 && isWordCharacter(cells[std::size_t(begin - 1)].character()))
        --begin;
    // One past the word's last cell, as the selection's end is exclusive.
    int end = column + 1;
    while (end < count && isWordCharacter(cells[std::size_t(end)].character()))
        ++end;
    anchor = {at.row, begin};
    caret = {at.row, end};
    viewport()->update();
}

void ConsoleView::contextMenuEvent(QContextMenuEvent* event)
{
    actionCopy->setEnabled(hasSelection());
    actionPaste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu->exec(event->globalPos());
}

bool ConsoleView::selected(std::int64_t row, int column) const
{
    if (!hasSelection())
        return false;
    const CellPos pos{row, column};
    // The range includes its begin and excludes its end, so begin 3 and end 5 in one row select
    // columns 3 and 4.
    return !(pos < selectionBegin()) && pos < selectionEnd();
}

QString ConsoleView::selectedText() const
{
    if (!hasSelection())
        return {};
    const CellPos begin = selectionBegin();
    const CellPos end = selectionEnd();
    QStringList rows;
    const ConsoleParser::Access screen = parser.access();
    for (std::int64_t number = begin.row; number <= end.row; ++number) {
        const int index = int(number - screen->droppedRows());
        // Rows that have left the scrollback, or are no longer on the screen, are passed over.
        if (index < 0 || index >= screen->totalRows())
            continue;
        const ConsoleRow& cells = screen->row(index);
        // The first row starts at the selection's column and the last one stops at its end; rows
        // between are taken whole.
        const int from = number == begin.row ? begin.column : 0;
        const int to = number == end.row ? end.column : int(cells.size());
        rows << ConsoleScreen::cellsText(cells, from, to);
    }
    return rows.join(QLatin1Char('\n'));
}

QString ConsoleView::text() const
{
    QStringList rows;
    // Settled, so the text includes everything fed before the call. offsetOf() and posOf() count
    // in this same layout and have to change with it.
    const ConsoleParser::Access screen = parser.settled();
    rows.reserve(screen->totalRows());
    for (int index = 0; index < screen->totalRows(); ++index)
        rows << screen->rowText(index);
    return rows.join(QLatin1Char('\n'));
}

// A cell's offset into text(): the rows before it, each with its line break, then the characters
// before it in its own row, up to that row's trailing blanks.
int ConsoleView::offsetOf(const ConsoleScreen& screen, CellPos pos)
{
    const int index = std::clamp(int(pos.row - screen.droppedRows()), 0, screen.totalRows() - 1);
    int offset = 0;
    for (int row = 0; row < index; ++row)
        offset += int(screen.rowText(row).size()) + 1;
    const ConsoleRow& cells = screen.row(index);
    int before = 0;
    for (int column = 0; column < std::min(pos.column, int(cells.size())); ++column) {
        const ConsoleCell& cell = cells[std::size_t(column)];
        if (cell.width() != 0)
            before += cell.character() > 0xFFFF ? 2 : 1;
    }
    // With rows ab and cde, row 1 column 2 gives 3 + 2 = 5. A column in the trailing blanks counts
    // as the end of the row's text.
    return offset + std::min(before, int(screen.rowText(index).size()));
}

ConsoleView::CellPos ConsoleView::posOf(const ConsoleScreen& screen, int offset)
{
    int index = 0;
    for (; index < screen.totalRows(); ++index) {
        const int length = int(screen.rowText(index).size());
        if (offset <= length)
            break;
        // The inverse of offsetOf(): offset 5 in ab and cde loses 2 characters and 1 line break,
        // which leaves 2 in the second row.
        offset -= length + 1;
    }
    index = std::min(index, screen.totalRows() - 1);
    const ConsoleRow& cells = screen.row(index);
    int column = 0;
    while (column < int(cells.size()) && offset > 0) {
        const ConsoleCell& cell = cells[std::size_t(column)];
        if (cell.width() != 0)
            offset -= cell.character() > 0xFFFF ? 2 : 1;
        ++column;
    }
    // Steps over the second cell of a wide character, so the position never falls inside one.
    while (column < int(cells.size()) && cells[std::size_t(column)].width() == 0)
        ++column;
    return {screen.droppedRows() + index, column};
}

int ConsoleView::cursorOffset(const ConsoleScreen& screen)
{
    const ConsoleScreen::Cursor cursor = screen.cursor();
    // The cursor's row counts from the top of the live screen, so the dropped and the scrollback
    // rows are added to get its lasting number.
    return offsetOf(screen, {screen.droppedRows() + screen.scrollbackRows() + cursor.row, cursor.column});
}

int ConsoleView::caretPosition() const
{
    return cursorOffset(*parser.settled());
}

int ConsoleView::selectionStart() const
{
    // With nothing selected the start is the cursor's place, the usual answer for a text without a
    // selection.
    return hasSelection() ? offsetOf(*parser.settled(), selectionBegin()) : caretPosition();
}

int ConsoleView::selectionLength() const
{
    return hasSelection() ? int(selectedText().size()) : 0;
}

void ConsoleView::setSelection(int start, int length)
{
    int index = 0;
    int rows = 0;
    {
        // Both ends are converted under one lock; between two, the worker could move the rows. It
        // is released before the scroll bar is touched.
        const ConsoleParser::Access screen = parser.settled();
        anchor = posOf(*screen, start);
        caret = posOf(*screen, start + std::max(0, length));
        index = int(anchor.row - screen->droppedRows());
        rows = screen->rows();
    }
    // Scrolls only if the start is out of sight, and then brings it to the top.
    if (index < topRow() || index >= topRow() + rows)
        verticalScrollBar()->setValue(index);
    viewport()->update();
}

void ConsoleView::paintEvent(QPaintEvent*)
{
    // Any paint restarts the pacing, including those the window system asks for.
    sinceRepaint.restart();
    int cursorAt = -1;
    {
        const ConsoleParser::Access screen = parser.access();
        paintScreen(*screen);
        // Finding the offset walks the text of all rows before the cursor, so it is done only
        // while assistive technology is listening.
        if (QAccessible::isActive())
            cursorAt = cursorOffset(*screen);
    }
    // Sent with the screen let go: the event's listeners read the text, which locks it.
    if (cursorAt >= 0) {
        QAccessibleTextCursorEvent moved(this, cursorAt);
        QAccessible::updateAccessibility(&moved);
    }
}

void ConsoleView::paintScreen(const ConsoleScreen& emulator)
{
    QPainter painter(viewport());
    const QPalette& colours = palette();
    const QColor base =
        emulator.reverseVideo() ? colours.color(QPalette::Text) : colours.color(QPalette::Base);
    painter.fillRect(viewport()->rect(), base);
    const int top = topRow();
    for (int visible = 0; visible < emulator.rows(); ++visible) {
        const int index = top + visible;
        // The top row comes from the scroll bar, which was set under an earlier lock; the check
        // keeps row() within what the screen holds now.
        if (index >= emulator.totalRows())
            break;
        paintRow(painter, emulator.row(index), emulator.droppedRows() + index,
                 kMargin + visible * lineHeight, emulator.reverseVideo());
    }
    const ConsoleScreen::Cursor cursor = emulator.cursor();
    // With 100 rows of scrollback, the cursor in row 5 and the view's top at 90, it is drawn in
    // visible row 15. Scrolled back far enough, it falls below the last row and is not drawn.
    const int cursorRow = emulator.scrollbackRows() + cursor.row - top;
    if (cursor.visible && cursorRow >= 0 && cursorRow < emulator.rows()) {
        const QRectF cell(kMargin + cursor.column * advance, kMargin + cursorRow * lineHeight, advance,
                          lineHeight);
        const QColor ink =
            emulator.reverseVideo() ? colours.color(QPalette::Base) : colours.color(QPalette::Text);
        if (hasFocus()) {
            // XOR with white inverts what is already painted, so the character under the cursor
            // stays readable in any colours.
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(cell, Qt::white);
            // Put back, so that later drawing with this painter is not XORed as well.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else {
            painter.setPen(ink);
            // Without focus only an outline is drawn, one pixel smaller because the pen draws on
            // the right and bottom edges.
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }
}

// Runs of cells in one style are drawn together; a character outside ASCII is drawn on its own
// at its cell, so a glyph from a fallback font of another width never shifts the columns after it.
void ConsoleView::paintRow(QPainter& painter, const ConsoleRow& row, std::int64_t number, int y,
                           bool reverseVideo)
{
    const QPalette& colours = palette();
    QColor ink = colours.color(QPalette::Text);
    QColor paper = colours.color(QPalette::Base);
    if (reverseVideo)
        std::swap(ink, paper);
    const int count = int(row.size());
    int column = 0;
    QString run;
    while (column < count) {
        const ConsoleCell& first = row[std::size_t(column)];
        const bool isSelected = selected(number, column);
        const bool ascii = first.character() < 0x80;
        int end = column + 1;
        while (ascii && end < count) {
            const ConsoleCell& next = row[std::size_t(end)];
            // The shift drops the character bits of code, so only the parts that decide the look
            // are compared. A change in selection ends the run too, since it changes the colours.
            if (next.character() >= 0x80 || next.width() != 1 ||
                next.code >> ConsoleCell::kAttributeShift != first.code >> ConsoleCell::kAttributeShift ||
                next.foreground != first.foreground || next.background != first.background ||
                selected(number, end) != isSelected)
                break;
            ++end;
        }
        // A wide character paints its background over both of its cells.
        const int span = first.width() == 2 ? 2 : end - column;
        const TextStyle style = first.style();
        QColor text = colourOf(style.foreground, ink);
        QColor background = colourOf(style.background, paper);
        bool ownBackground = style.background != TextStyle::kViewColour;
        // The selection's colours win over the cell's own, reverse included, so selected text
        // looks the same everywhere.
        if (isSelected) {
            text = colours.color(QPalette::HighlightedText);
            background = colours.color(QPalette::Highlight);
            ownBackground = true;
        } else if (style.has(TextStyle::Reverse)) {
            std::swap(text, background);
            ownBackground = true;
        }
        const QRectF cells(kMargin + column * advance, y, span * advance, lineHeight);
        // Cells in the view's own background were already covered by the fill in paintScreen().
        if (ownBackground)
            painter.fillRect(cells, background);
        run.clear();
        for (int at = column; at < end; ++at) {
            const ConsoleCell& cell = row[std::size_t(at)];
            if (cell.width() != 0)
                run.append(cell.character() == 0 ? QStringView(u" ")
                                                 : QStringView(QChar::fromUcs4(cell.character())));
        }
        // A run of blanks needs no drawing unless it is underlined, where the line itself has to
        // show.
        if (style.has(TextStyle::Underline) || !run.trimmed().isEmpty()) {
            // The mask drops attributes without a face of their own, such as reverse, which the
            // colours already express.
            painter.setFont(faces[std::size_t(style.attributes & kFaceAttributes)]);
            painter.setPen(text);
            painter.drawText(QPointF(cells.left(), y + ascent), run);
        }
        // After a wide character this passes its second cell: at column 4, end is 5 but the next
        // run starts at 6.
        column = std::max(end, column + span);
    }
}
