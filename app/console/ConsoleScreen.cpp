// SPDX-License-Identifier: MIT
#include "ConsoleScreen.h"

#include "AnsiPalette.h"

#include <algorithm>
#include <utility>

namespace {

// Keeps the cells of the console in step with libvterm, which parses the bytes and reports each
// change through the static callbacks. Device bytes enter through write(), and the callbacks then
// change the active buffer, the pen, the cursor or the modes. Rows pushed off the top of the
// primary buffer move to a bounded scrollback. Answers, key codes and paste marks all arrive
// through onOutput in one output buffer, from which the key and paste methods cut out their own
// part. Nothing here locks, so callers must keep to one thread at a time.
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

ConsoleScreen& self(void* user)
{
    return *static_cast<ConsoleScreen*>(user);
}

} // namespace

ConsoleScreen::ConsoleScreen(int rows, int columns)
    : rowCount(std::max(1, rows)), columnCount(std::max(1, columns))
{
    // Both buffers get their full size before the reset below, whose callbacks already write into
    // them.
    for (Buffer& buffer : buffers)
        buffer.rows.assign(std::size_t(rowCount), ConsoleRow(std::size_t(columnCount)));
    terminal = vterm_new(rowCount, columnCount);
    vterm_set_utf8(terminal, 1);
    vterm_output_set_callback(terminal, &ConsoleScreen::onOutput, this);
    state = vterm_obtain_state(terminal);
    // Static because libvterm keeps the pointer to the table, not a copy. All instances share it;
    // the user pointer tells them apart.
    static const VTermStateCallbacks callbacks = [] {
        VTermStateCallbacks table{};
        table.putglyph = &ConsoleScreen::onPutGlyph;
        table.movecursor = &ConsoleScreen::onMoveCursor;
        table.scrollrect = &ConsoleScreen::onScrollRect;
        table.moverect = &ConsoleScreen::onMoveRect;
        table.erase = &ConsoleScreen::onErase;
        table.initpen = &ConsoleScreen::onInitPen;
        table.setpenattr = &ConsoleScreen::onSetPenAttr;
        table.settermprop = &ConsoleScreen::onSetTermProp;
        table.resize = &ConsoleScreen::onResize;
        return table;
    }();
    vterm_state_set_callbacks(state, &callbacks, this);
    // A hard reset, which also sets the pen and clears the screen through the callbacks just
    // installed.
    vterm_state_reset(state, 1);
}

ConsoleScreen::~ConsoleScreen()
{
    // Frees the state obtained from it too.
    vterm_free(terminal);
}

void ConsoleScreen::write(const char* bytes, std::size_t count)
{
    // libvterm decodes each write on its own, so a character cut in two by the device's blocks
    // would show as two replacement marks: its first bytes wait for the rest.
    QByteArray joined;
    if (!partial.isEmpty()) {
        joined = std::exchange(partial, {}) + QByteArray(bytes, qsizetype(count));
        bytes = joined.constData();
        count = std::size_t(joined.size());
    }
    // With the euro sign E2 82 AC cut after 82, the tail is 2: those bytes go to partial and the
    // next write puts them before AC. partial is a copy, so it outlives both joined and the
    // caller's buffer.
    const std::size_t complete = count - incompleteTail(bytes, count);
    partial = QByteArray(bytes + complete, qsizetype(count - complete));
    vterm_input_write(terminal, bytes, complete);
}

std::size_t ConsoleScreen::incompleteTail(const char* bytes, std::size_t count)
{
    constexpr std::size_t kLongestSequence = 4;
    // Looks back three bytes at most, since a fourth would complete even the longest character.
    for (std::size_t back = 1; back <= std::min(count, kLongestSequence - 1); ++back) {
        const auto byte = std::uint8_t(bytes[count - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: the lead is further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        // A tail E2 82 finds its lead at back 2 with length 3, so 2 bytes wait. A complete E2 82
        // AC finds it at back 3, and nothing waits.
        return length > back ? back : 0;
    }
    return 0;
}

void ConsoleScreen::resize(int rows, int columns)
{
    rows = std::max(1, rows);
    columns = std::max(1, columns);
    // The new size is stored by onResize, which libvterm calls from here; setting it beforehand
    // would make resizeBuffer work from the wrong old size.
    if (rows != rowCount || columns != columnCount)
        vterm_set_size(terminal, rows, columns);
}

void ConsoleScreen::clear()
{
    // Counting the cleared rows as dropped keeps the row numbers running on, so droppedRows() plus
    // an index never names an earlier row again.
    dropped += std::int64_t(scrollback.size());
    scrollback.clear();
    eraseRows(0, rowCount);
}

// The index must lie in 0 to totalRows() - 1. The reference holds only until the screen next
// changes.
const ConsoleRow& ConsoleScreen::row(int index) const
{
    if (index < scrollbackRows())
        return scrollback[std::size_t(index)];
    return buffers[std::size_t(activeBuffer)].at(index - scrollbackRows());
}

QString ConsoleScreen::rowText(int index) const
{
    const ConsoleRow& cells = row(index);
    return cellsText(cells, 0, int(cells.size()));
}

QString ConsoleScreen::cellsText(const ConsoleRow& row, int from, int to)
{
    from = std::max(0, from);
    to = std::min(to, int(row.size()));
    // Only blanks at the end of the range are cut; those between characters become spaces below.
    while (to > from && row[std::size_t(to - 1)].isBlank())
        --to;
    QString text;
    text.reserve(std::max(0, to - from));
    for (int column = from; column < to; ++column) {
        const ConsoleCell& cell = row[std::size_t(column)];
        // The second cell of a wide character has width 0 and adds nothing, so the character
        // appears once.
        if (cell.width() == 0)
            continue;
        const char32_t character = cell.character() == 0 ? U' ' : cell.character();
        text.append(QStringView(QChar::fromUcs4(character)));
    }
    return text;
}

QByteArray ConsoleScreen::takeOutput()
{
    return std::exchange(output, {});
}

// Answers may already wait in output. The key's bytes land behind them and are cut off again, so
// with 6 bytes waiting the sequence is read from position 6 and output goes back to 6.
QByteArray ConsoleScreen::keySequence(VTermKey key, VTermModifier modifiers)
{
    const qsizetype before = output.size();
    vterm_keyboard_key(terminal, key, modifiers);
    const QByteArray sequence = output.mid(before);
    output.truncate(before);
    return sequence;
}

QByteArray ConsoleScreen::pasteSequence(const QByteArray& text)
{
    const qsizetype before = output.size();
    vterm_keyboard_start_paste(terminal);
    // The text goes straight into output between the two calls, which add marks only while
    // bracketed paste is on. Without them the sequence is just the text.
    output += text;
    vterm_keyboard_end_paste(terminal);
    const QByteArray sequence = output.mid(before);
    output.truncate(before);
    return sequence;
}

ConsoleCell ConsoleScreen::blank() const
{
    // Erased cells take the pen's colours, as xterm's do, but none of its attributes.
    ConsoleCell cell;
    cell.foreground = pen.foreground;
    cell.background = pen.background;
    return cell;
}

ConsoleRow ConsoleScreen::blankRow()
{
    // Reuses the storage of the row last pushed out of a full scrollback, so steady scrolling need
    // not allocate a row each time.
    ConsoleRow row = std::exchange(spare, {});
    row.assign(std::size_t(columnCount), blank());
    return row;
}

void ConsoleScreen::toScrollback(ConsoleRow&& row)
{
    if (int(scrollback.size()) == kScrollbackRows) {
        // Row 10001 pushes out the oldest, whose storage becomes the spare for the next
        // blankRow().
        spare = std::move(scrollback.front());
        scrollback.pop_front();
        ++dropped;
    }
    scrollback.push_back(std::move(row));
}

void ConsoleScreen::eraseRows(int from, int to)
{
    const ConsoleCell cell = blank();
    for (int row = from; row < to; ++row) {
        ConsoleRow& cells = active().at(row);
        cells.assign(std::size_t(columnCount), cell);
    }
}

// Rows [from, to) move up by downward rows (down when it is negative); the rows that come in are
// blank. Rows that leave the top of the primary screen go to the scrollback.
void ConsoleScreen::scrollRows(int from, int to, int downward)
{
    Buffer& buffer = active();
    const int height = to - from;
    // A scroll by more than the region's height only blanks the region.
    const int count = std::min(std::abs(downward), height);
    if (downward > 0) {
        // Each row that leaves is replaced by a blank one at once, so its slot keeps a valid row
        // when the ring turns.
        if (from == 0 && onPrimary()) {
            for (int row = 0; row < count; ++row)
                toScrollback(std::exchange(buffer.at(row), blankRow()));
        }
        if (height == rowCount) {
            // Only the ring's start moves: with 24 rows, top 23 and count 1 it wraps to 0. The old
            // first rows are now the last ones and are blanked below.
            buffer.top = (buffer.top + count) % rowCount;
        } else {
            // A region smaller than the screen cannot turn the ring, so its rows are swapped
            // upwards. Swapping exchanges storage instead of copying cells, and the leaving rows
            // end up at the bottom.
            for (int row = from; row + count < to; ++row)
                std::swap(buffer.at(row), buffer.at(row + count));
        }
        eraseRows(to - count, to);
    } else {
        if (height == rowCount) {
            buffer.top = (buffer.top + rowCount - count) % rowCount;
        } else {
            // Runs from the bottom up, so a row is moved on before another takes its place.
            for (int row = to - 1; row - count >= from; --row)
                std::swap(buffer.at(row), buffer.at(row - count));
        }
        eraseRows(from, from + count);
    }
}

// Fits a buffer to a new size: a screen that loses rows above the cursor gives them to the
// scrollback, one that gains rows takes them back from it, as xterm does. Returns how far the
// cursor's row moves.
int ConsoleScreen::resizeBuffer(Buffer& buffer, int rows, int columns, bool keepsScrollback)
{
    std::vector<ConsoleRow> ordered;
    ordered.reserve(std::size_t(std::max(rows, rowCount)));
    // Rows are taken in screen order, which unrolls the ring; top can then start at 0 again.
    // rowCount still has to be the old height here.
    for (int row = 0; row < rowCount; ++row)
        ordered.push_back(std::move(buffer.at(row)));
    int shift = 0;
    if (rows < rowCount) {
        // Going from 24 to 20 rows with the cursor in row 23 takes 4 rows off the top and leaves
        // it in row 19. With the cursor in row 10 none leave the top, and the last 4 rows are cut
        // instead.
        const int offTop = std::clamp(cursorState.row - (rows - 1), 0, rowCount - rows);
        for (int row = 0; row < offTop; ++row) {
            if (keepsScrollback)
                toScrollback(std::move(ordered[std::size_t(row)]));
        }
        ordered.erase(ordered.begin(), ordered.begin() + offTop);
        ordered.resize(std::size_t(rows));
        shift = -offTop;
    } else if (rows > rowCount) {
        // Growing from 20 to 24 rows with 3 in the scrollback brings back 3 and adds 1 empty row
        // at the bottom. The newest scrollback row goes in first, so the older ones end up above
        // it.
        const int back = keepsScrollback ? std::min(rows - rowCount, scrollbackRows()) : 0;
        for (int row = 0; row < back; ++row) {
            ordered.insert(ordered.begin(), std::move(scrollback.back()));
            scrollback.pop_back();
        }
        ordered.resize(std::size_t(rows));
        shift = back;
    }
    // Rows from the scrollback may date from another width, so every row is fitted.
    for (ConsoleRow& row : ordered)
        row.resize(std::size_t(columns));
    buffer.rows = std::move(ordered);
    buffer.top = 0;
    return shift;
}

TextStyle::Colour ConsoleScreen::colour(const VTermColor& colour)
{
    // Tested first, because libvterm's default flag is set alongside an indexed or RGB value,
    // which would otherwise be taken as a fixed colour.
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return TextStyle::kViewColour;
    if (VTERM_COLOR_IS_INDEXED(&colour))
        return ansiPaletteColour(colour.indexed.idx);
    return TextStyle::rgb(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

int ConsoleScreen::onPutGlyph(VTermGlyphInfo* info, VTermPos pos, void* user)
{
    ConsoleScreen& screen = self(user);
    if (pos.row < 0 || pos.row >= screen.rowCount || pos.col < 0 || pos.col >= screen.columnCount)
        return 1;
    ConsoleRow& row = screen.active().at(pos.row);
    ConsoleCell cell = screen.pen;
    // A wide character fills two cells: the first holds the character, the second has character 0
    // and width 0 but the same colours and attributes. In the last column only the first is
    // written.
    const int width = std::clamp(info->width, 1, 2);
    cell.setCharacter(std::min(info->chars[0], kLastCodePoint), width);
    row[std::size_t(pos.col)] = cell;
    if (width == 2 && pos.col + 1 < screen.columnCount) {
        cell.setCharacter(0, 0);
        row[std::size_t(pos.col + 1)] = cell;
    }
    return 1;
}

int ConsoleScreen::onMoveCursor(VTermPos pos, VTermPos, int visible, void* user)
{
    ConsoleScreen& screen = self(user);
    screen.cursorState = {pos.row, pos.col, visible != 0};
    return 1;
}

int ConsoleScreen::onScrollRect(VTermRect rect, int downward, int rightward, void* user)
{
    ConsoleScreen& screen = self(user);
    // Sideways scrolls and those inside left and right margins move cells: libvterm's fallback
    // does them through onMoveRect and onErase.
    if (rightward != 0 || rect.start_col != 0 || rect.end_col != screen.columnCount)
        return 0;
    screen.scrollRows(rect.start_row, rect.end_row, downward);
    return 1;
}

int ConsoleScreen::onMoveRect(VTermRect dest, VTermRect src, void* user)
{
    ConsoleScreen& screen = self(user);
    const int height = src.end_row - src.start_row;
    const int width = src.end_col - src.start_col;
    // The cells are copied out first because the source and destination may overlap.
    std::vector<ConsoleCell> moved;
    moved.reserve(std::size_t(height * width));
    for (int row = src.start_row; row < src.end_row; ++row) {
        const ConsoleRow& cells = screen.active().at(row);
        moved.insert(moved.end(), cells.begin() + src.start_col, cells.begin() + src.end_col);
    }
    auto from = moved.cbegin();
    for (int row = dest.start_row; row < dest.start_row + height; ++row, from += width)
        std::copy(from, from + width, screen.active().at(row).begin() + dest.start_col);
    return 1;
}

int ConsoleScreen::onErase(VTermRect rect, int, void* user)
{
    ConsoleScreen& screen = self(user);
    const ConsoleCell cell = screen.blank();
    for (int row = rect.start_row; row < rect.end_row; ++row) {
        ConsoleRow& cells = screen.active().at(row);
        std::fill(cells.begin() + rect.start_col, cells.begin() + rect.end_col, cell);
    }
    return 1;
}

int ConsoleScreen::onInitPen(void* user)
{
    // A default cell carries the view's own colours and no attributes.
    self(user).pen = ConsoleCell();
    return 1;
}

int ConsoleScreen::onSetPenAttr(VTermAttr attr, VTermValue* value, void* user)
{
    ConsoleCell& pen = self(user).pen;
    TextStyle style = pen.style();
    switch (attr) {
    case VTERM_ATTR_BOLD:
        style.set(TextStyle::Bold, value->boolean);
        break;
    case VTERM_ATTR_UNDERLINE:
        style.set(TextStyle::Underline, value->number != VTERM_UNDERLINE_OFF);
        break;
    case VTERM_ATTR_ITALIC:
        style.set(TextStyle::Italic, value->boolean);
        break;
    case VTERM_ATTR_REVERSE:
        style.set(TextStyle::Reverse, value->boolean);
        break;
    case VTERM_ATTR_FOREGROUND:
        style.foreground = colour(value->color);
        break;
    case VTERM_ATTR_BACKGROUND:
        style.background = colour(value->color);
        break;
    default:
        // Attributes the cells do not store are accepted without touching the pen.
        return 1;
    }
    pen.setAttributes(style.attributes);
    pen.foreground = style.foreground;
    pen.background = style.background;
    return 1;
}

int ConsoleScreen::onSetTermProp(VTermProp prop, VTermValue* value, void* user)
{
    ConsoleScreen& screen = self(user);
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
        screen.cursorState.visible = value->boolean != 0;
        break;
    case VTERM_PROP_ALTSCREEN:
        // Each buffer keeps its rows while the other is active, so leaving the alternate screen
        // shows the primary one again.
        screen.activeBuffer = value->boolean ? 1 : 0;
        break;
    case VTERM_PROP_REVERSE:
        screen.reverse = value->boolean != 0;
        break;
    default:
        break;
    }
    return 1;
}

int ConsoleScreen::onResize(int rows, int columns, VTermPos* delta, void* user)
{
    ConsoleScreen& screen = self(user);
    // Both buffers are fitted before the new size is stored, since resizeBuffer reads the old one.
    // libvterm moves its cursor by the active buffer's shift.
    const int primaryShift = screen.resizeBuffer(screen.buffers[0], rows, columns, true);
    const int alternateShift = screen.resizeBuffer(screen.buffers[1], rows, columns, false);
    delta->row = screen.onPrimary() ? primaryShift : alternateShift;
    screen.rowCount = rows;
    screen.columnCount = columns;
    return 1;
}

void ConsoleScreen::onOutput(const char* bytes, std::size_t count, void* user)
{
    self(user).output.append(bytes, qsizetype(count));
}
