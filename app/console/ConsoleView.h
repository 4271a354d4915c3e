// SPDX-License-Identifier: MIT
#ifndef CONSOLEVIEW_H
#define CONSOLEVIEW_H

#include "AccessibleTextView.h"
#include "ConsoleKeyboard.h"
#include "ConsoleParser.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QElapsedTimer>
#include <array>
#include <cstdint>

class QAction;
class QMenu;

// The console page's view: paints the emulator's scrollback and screen in the fixed-pitch font,
// turns keys, pastes and the emulator's answers into bytes for the device (sending), and offers
// selection, copy, paste, clear and its own font size. The screen has as many rows and columns
// as fit in the view.
class ConsoleView : public QAbstractScrollArea, public AccessibleTextView {
    Q_OBJECT
    Q_INTERFACES(AccessibleTextView)
public:
    static constexpr int kDefaultFontPixelSize = 11;
    static constexpr int kSmallestFontPixelSize = 8;
    static constexpr int kLargestFontPixelSize = 24;

    // useCrLf ("Use CR LF") is read at each Enter and paste; it outlives the view.
    explicit ConsoleView(const int& useCrLf, QWidget* parent = nullptr);
    ~ConsoleView() override;

    // Bytes from the device.
    void receive(const char* bytes, qsizetype count);

    void copy() const;        // the selection as text; nothing selected: clipboard untouched
    void paste();             // the clipboard's text, as if typed
    void paste(QString text); // as if text were the clipboard's
    void clear();             // scrollback and screen

    bool backspaceSendsBs() const { return keyOptions.backspaceSendsBs; }
    void setBackspaceSendsBs(bool on);
    int fontPixelSize() const { return pixelSize; }
    void setFontPixelSize(int size); // kept within the smallest and largest

    // The screen after everything received so far; it stays locked while the result lives.
    ConsoleParser::Access screen() const { return parser.settled(); }
    // The scrollback rows then the screen rows, one a line, without their trailing blanks.
    QString text() const override;
    int caretPosition() const override; // the emulator's cursor, as an offset into text()
    int selectionStart() const override;
    int selectionLength() const override;
    void setSelection(int start, int length) override; // offsets into text(); scrolled into view
    QString selectedText() const;
    bool followsOutput() const { return followBottom; }

    // For assistive technology: the caret is the device's cursor, which only the device moves;
    // where a character stands is not told, and a text is scrolled to by selecting it.
    QString textBetween(int start, int end) const override { return text().mid(start, end - start); }
    int textLength() const override { return int(text().size()); }
    bool isReadOnly() const override { return true; }
    QRect characterRect(int) const override { return {}; }
    int offsetAt(const QPoint&) const override { return -1; }
    void scrollToText(int start, int end) override { setSelection(start, end - start); }

    QAction* copyAction() const { return actionCopy; }
    QAction* pasteAction() const { return actionPaste; }
    QAction* clearAction() const { return actionClear; }
    QAction* backspaceAction() const { return actionBackspace; }
    QAction* largerTextAction() const { return actionLarger; }
    QAction* smallerTextAction() const { return actionSmaller; }

signals:
    // Keys and pastes for the device.
    void typed(const QByteArray& bytes);
    // The emulator's answers to the device's queries.
    void answered(const QByteArray& bytes);
    void backspaceSendsChanged(bool bs);
    void fontPixelSizeChanged(int size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // A cell by its row's lasting number (ConsoleScreen::droppedRows() plus its index).
    struct CellPos {
        std::int64_t row = 0;
        int column = 0;
        friend bool operator<(CellPos a, CellPos b)
        {
            return a.row < b.row || (a.row == b.row && a.column < b.column);
        }
        friend bool operator==(CellPos a, CellPos b) { return a.row == b.row && a.column == b.column; }
        friend bool operator!=(CellPos a, CellPos b) { return !(a == b); }
    };

    void applyFont();
    void fitScreen();
    void changed();
    void updateScrollBar();
    void scrollToBottom();
    int topRow() const;
    void takeParsed();
    CellPos cellAt(const ConsoleScreen& screen, const QPoint& point) const;
    bool handlesShortcut(const QKeyEvent& event) const;
    void type(const QByteArray& bytes);
    bool hasSelection() const { return anchor != caret; }
    CellPos selectionBegin() const { return caret < anchor ? caret : anchor; }
    CellPos selectionEnd() const { return caret < anchor ? anchor : caret; }
    bool selected(std::int64_t row, int column) const;
    static int offsetOf(const ConsoleScreen& screen, CellPos pos);
    static CellPos posOf(const ConsoleScreen& screen, int offset);
    static int cursorOffset(const ConsoleScreen& screen);
    void paintScreen(const ConsoleScreen& emulator);
    void paintRow(QPainter& painter, const ConsoleRow& row, std::int64_t number, int y, bool reverseVideo);

    mutable ConsoleParser parser;
    const int& useCrLf;
    ConsoleKeyboard::Options keyOptions;
    int pixelSize = kDefaultFontPixelSize;
    qreal advance = 1;
    int lineHeight = 1;
    int ascent = 0;
    // The font by its bold, italic and underline bits.
    std::array<QFont, 16> faces;
    bool followBottom = true;
    bool settingScrollBar = false;
    std::int64_t droppedSeen = 0; // ConsoleScreen::droppedRows() when the scroll bar last followed it
    CellPos anchor;
    CellPos caret;
    QBasicTimer repaintTimer; // runs only while a repaint waits for the screen's pace
    QElapsedTimer sinceRepaint;
    QMenu* menu = nullptr;
    QAction* actionCopy = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionClear = nullptr;
    QAction* actionBackspace = nullptr;
    QAction* actionLarger = nullptr;
    QAction* actionSmaller = nullptr;
};

#endif
