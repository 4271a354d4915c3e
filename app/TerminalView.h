#ifndef TERMINALVIEW_H
#define TERMINALVIEW_H

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <deque>
#include <vector>

class QPainter;
class TerminalViewAccessible;

// The terminal's text and hex views. A memo-like view that holds logical lines and wraps them
// itself in a fixed-pitch font, so appending, counting rows and trimming never lay out text.
// Every character a key produces goes to keyPress() instead of into the text.
// The context menu policy is Qt::CustomContextMenu: the owner connects customContextMenuRequested,
// whose position is in viewport() coordinates, and shows its own menu.
// Rows are counted at the view's width; a view on a hidden page wraps at the size last given to
// it, so its owner keeps that size in step with the page on top.
class TerminalView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TerminalView(QWidget* parent = nullptr);
    ~TerminalView() override;

    // Rendering operations.
    int rowCount() const;           // rows as laid out; an empty last row after a line break not counted
    void deleteFirstRows(int rows); // same rows remain as after that many single deletions
    void caretToEnd();              // empty selection at the end, scrolled into view
    void insertAtCaret(QStringView text); // replaces the selection; caret ends after the text
    void newLine();                       // one line break at the end of the text, caret at the end
    void beginUpdate();                   // nested; only the outermost pair takes effect
    void endUpdate();                     // repaints once

    // What a memo offers its user.
    void copy() const; // selection to the clipboard; nothing selected: clipboard untouched
    void paste();      // clipboard text at the caret, replacing the selection
    void clear();
    void scrollCaretIntoView();

    QString text() const;      // lines joined with '\n'
    int caretPosition() const; // offset into text()
    int selectionStart() const;
    int selectionLength() const;
    void setSelection(int start, int length); // caret ends at start + length

signals:
    // Emitted for each UTF-16 code unit a key produces; the receiver sets it to 0 to keep it out
    // of the text (a kept Enter breaks the line, a kept Backspace deletes backwards). Connect it
    // directly: the receiver writes through the reference.
    void keyPress(QChar& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class TerminalViewAccessible;

    // A logical line and where its rows start. The first row starts at 0 and is not stored, so a
    // line that fits in one row allocates nothing beyond its text.
    struct Line {
        QString text;
        std::vector<int> wraps;
        int rows() const { return int(wraps.size()) + 1; }
    };
    struct Pos {
        int line = 0;
        int column = 0;
        bool operator==(const Pos& other) const { return line == other.line && column == other.column; }
        bool operator!=(const Pos& other) const { return !(*this == other); }
        bool operator<(const Pos& other) const
        {
            return line < other.line || (line == other.line && column < other.column);
        }
    };
    struct RowRef {
        int line = 0;
        int row = 0; // within the line
    };
    struct PendingInsert {
        int position = -1;
        QString text;
    };

    // Layout.
    void wrapFrom(Line& line, int start) const;
    void rewrap(Line& line) const;
    void rewrapAll();
    void setColumns(int wanted);
    void syncColumns();
    int columnsFor(int width) const;
    int rowStart(const Line& line, int row) const;
    int rowEnd(const Line& line, int row) const; // excludes the next row's start
    int rowOfColumn(const Line& line, int column) const;
    RowRef rowRef(int globalRow) const;
    int globalRow(Pos pos) const;
    int visibleRows() const;
    QRect cellRect(Pos pos) const; // in viewport coordinates
    void paintSpan(QPainter& painter, const QChar* chars, int from, int to, qreal x, int y);
    quint32 glyphFor(QChar c);
    Pos posAt(const QPoint& point) const;
    Pos posInRow(RowRef ref, int column) const;
    void scrollToRow(int row);
    // The first row to show so that row is in view, starting from top.
    int topShowing(int row, int top) const;

    // Offsets into text().
    int offsetOf(Pos pos) const;
    Pos posOf(int offset) const;
    Pos endPos() const;

    // Editing.
    void replace(Pos from, Pos to, QStringView text);
    bool hasSelection() const { return caret != anchor; }
    Pos selectionBegin() const { return caret < anchor ? caret : anchor; }
    Pos selectionEnd() const { return caret < anchor ? anchor : caret; }
    QString textBetween(Pos from, Pos to) const;
    Pos stepForward(Pos pos) const;
    Pos stepBack(Pos pos) const;
    Pos rowMove(int rows) const;
    void moveCaret(Pos to, bool select);
    void deleteForward();
    bool navigate(const QKeyEvent* event);
    static QString keyText(const QKeyEvent* event);
    void typeUnit(QChar unit);

    // Repainting and notifications, held back while an update is open.
    void contentChanged();
    void requestPacedRepaint();
    void requestRepaint();
    void updateScrollBar();
    void restartBlink();
    void noteInserted(int position, const QString& text);
    void noteRemoved(int position, const QString& text);
    bool accessibilityActive() const;
    void noteCaretMoved();
    void sendPendingInsert();
    void flushAccessibility();

    std::deque<Line> lines{Line{}};
    int totalRows = 1;   // including an empty last row
    int totalLength = 0; // characters of text(), line breaks included
    Pos caret;
    Pos anchor;
    int columns = 1;
    qreal advance = 1;
    int lineHeight = 1;
    int ascent = 0;
    int updateDepth = 0;
    int pendingRowShift = 0; // rows trimmed inside an update, for the scroll bar
    bool scrollPending = false;
    bool caretShown = true;
    bool caretNotePending = false;
    bool accessibleInUpdate = false;
    PendingInsert pendingInsert;
    QBasicTimer blinkTimer;
    // Rendering calls can come thousands of times a second; the view repaints at most at the
    // screen's pace and catches up with a timer.
    QBasicTimer repaintTimer;
    QElapsedTimer sinceRepaint;
    QRawFont rawFont;
    QHash<char16_t, quint32> glyphs; // 0: not in the font
    std::vector<quint32> runGlyphs;
    std::vector<QPointF> runPositions;
};

#endif
