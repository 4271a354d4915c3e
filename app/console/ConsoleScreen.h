// SPDX-License-Identifier: MIT
#ifndef CONSOLESCREEN_H
#define CONSOLESCREEN_H

#include "ConsoleCell.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <vterm.h>

// The console's terminal: libvterm's parser and state (cursor, modes, scroll regions, character
// sets, the answers to the device's queries, the key encodings), with a screen of our own beneath
// it. Ours keeps its rows in a ring, so a line feed at the bottom turns the ring instead of
// moving every cell up as libvterm's own screen does: that move was half of its time on a flood.
// Rows are numbered scrollback first (0 is the oldest kept), then the screen.
class ConsoleScreen {
public:
    static constexpr int kScrollbackRows = 10000;

    struct Cursor {
        int row = 0; // on the screen
        int column = 0;
        bool visible = true;
    };

    ConsoleScreen(int rows, int columns);
    ~ConsoleScreen();
    ConsoleScreen(const ConsoleScreen&) = delete;
    ConsoleScreen& operator=(const ConsoleScreen&) = delete;

    // Bytes from the device, decoded as UTF-8; a sequence may end in one call and go on in the next.
    void write(const char* bytes, std::size_t count);
    void resize(int rows, int columns); // at least one of each
    void clear();                       // the scrollback emptied, the screen blanked

    int rows() const { return rowCount; }
    int columns() const { return columnCount; }
    int scrollbackRows() const { return int(scrollback.size()); }
    int totalRows() const { return scrollbackRows() + rowCount; }
    // Rows that ever left the front of the scrollback, so that a row keeps its number
    // (droppedRows() + index) while the scrollback moves under a selection.
    std::int64_t droppedRows() const { return dropped; }
    const ConsoleRow& row(int index) const;
    // A row's text, blank cells as spaces, without its trailing blanks; a wide character once.
    QString rowText(int index) const;
    static QString cellsText(const ConsoleRow& row, int from, int to);
    Cursor cursor() const { return cursorState; }
    bool reverseVideo() const { return reverse; }

    // What the terminal sends: the answers to queries since it was last taken.
    QByteArray takeOutput();
    // The bytes for a key as the device's modes want them (application cursor and keypad keys).
    QByteArray keySequence(VTermKey key, VTermModifier modifiers);
    // text wrapped in the bracketed-paste marks when the device asked for them.
    QByteArray pasteSequence(const QByteArray& text);

private:
    struct Buffer {
        std::vector<ConsoleRow> rows;
        int top = 0; // the ring's first row
        // Without a division: the parser asks for a row with every character.
        ConsoleRow& at(int row) { return rows[index(row)]; }
        const ConsoleRow& at(int row) const { return rows[index(row)]; }
        std::size_t index(int row) const
        {
            const int ring = top + row;
            return std::size_t(ring >= int(rows.size()) ? ring - int(rows.size()) : ring);
        }
    };

    static int onPutGlyph(VTermGlyphInfo* info, VTermPos pos, void* user);
    static int onMoveCursor(VTermPos pos, VTermPos oldPos, int visible, void* user);
    static int onScrollRect(VTermRect rect, int downward, int rightward, void* user);
    static int onMoveRect(VTermRect dest, VTermRect src, void* user);
    static int onErase(VTermRect rect, int selective, void* user);
    static int onInitPen(void* user);
    static int onSetPenAttr(VTermAttr attr, VTermValue* value, void* user);
    static int onSetTermProp(VTermProp prop, VTermValue* value, void* user);
    static int onResize(int rows, int columns, VTermPos* delta, void* user);
    static void onOutput(const char* bytes, std::size_t count, void* user);

    Buffer& active() { return buffers[activeBuffer]; }
    bool onPrimary() const { return activeBuffer == 0; }
    ConsoleCell blank() const;
    ConsoleRow blankRow();
    void toScrollback(ConsoleRow&& row);
    void eraseRows(int from, int to);
    void scrollRows(int from, int to, int downward);
    int resizeBuffer(Buffer& buffer, int rows, int columns, bool keepsScrollback);
    static TextStyle::Colour colour(const VTermColor& colour);
    // How many bytes at the end start a UTF-8 character that has not ended yet.
    static std::size_t incompleteTail(const char* bytes, std::size_t count);

    VTerm* terminal = nullptr;
    VTermState* state = nullptr;
    int rowCount;
    int columnCount;
    std::array<Buffer, 2> buffers; // primary, alternate
    int activeBuffer = 0;
    std::deque<ConsoleRow> scrollback;
    ConsoleRow spare; // a row that left the scrollback, kept for its storage
    std::int64_t dropped = 0;
    ConsoleCell pen;
    Cursor cursorState;
    bool reverse = false;
    QByteArray output;
    QByteArray partial; // the first bytes of a character whose last bytes have not come yet
};

#endif
