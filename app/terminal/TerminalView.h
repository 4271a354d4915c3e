// SPDX-License-Identifier: MIT
#ifndef TERMINALVIEW_H
#define TERMINALVIEW_H

#include "AccessibleChanges.h"
#include "AccessibleTextView.h"
#include "TerminalLines.h"
#include "TerminalPainter.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QString>

// The terminal's text and hex views. A memo-like view that holds logical lines and wraps them
// itself in a fixed-pitch font, so appending, counting rows and trimming never lay out text.
// Every character a key produces goes to keyPress() instead of into the text.
// The context menu policy is Qt::CustomContextMenu: the owner connects customContextMenuRequested,
// whose position is in viewport() coordinates, and shows its own menu.
// Rows are counted at the view's width; a view on a hidden page wraps at the size last given to
// it, so its owner keeps that size in step with the page on top.
class TerminalView : public QAbstractScrollArea, public AccessibleTextView {
    Q_OBJECT
    Q_INTERFACES(AccessibleTextView)
public:
    explicit TerminalView(QWidget* parent = nullptr);
    ~TerminalView() override;

    // Rendering operations.
    int rowCount() const;           // rows as laid out; an empty last row after a line break not counted
    void deleteFirstRows(int rows); // same rows remain as after that many single deletions
    void trimToRowLimit();          // down to the last TerminalLines::kRowLimit rows
    void caretToEnd();              // empty selection at the end, scrolled into view
    // The text is drawn in style; text from the keyboard or the clipboard is plain.
    void insertAtCaret(QStringView text, const TextStyle& style = {}); // replaces the selection
    void append(QStringView text, const TextStyle& style = {});        // no line break; at the end
    void newLine();     // one line break at the end of the text, caret at the end
    void beginUpdate(); // nested; only the outermost pair takes effect
    void endUpdate();   // repaints once

    // What a memo offers its user.
    void copy() const;        // selection to the clipboard; nothing selected: clipboard untouched
    void paste();             // clipboard text at the caret, replacing the selection
    void paste(QString text); // as if text were the clipboard's
    void clear();
    void scrollCaretIntoView();

    QString text() const override;         // lines joined with '\n'
    int caretPosition() const override;    // offset into text()
    TextStyle styleAt(int position) const; // of the character at that offset into text()
    bool atLineStart() const;              // nothing after the last line break, or nothing at all
    int selectionStart() const override;
    int selectionLength() const override;
    void setSelection(int start, int length) override; // caret ends at start + length

    // For assistive technology.
    QString textBetween(int start, int end) const override;
    int textLength() const override;
    bool isReadOnly() const override { return false; }
    QRect characterRect(int offset) const override;
    int offsetAt(const QPoint& global) const override;
    void scrollToText(int start, int end) override;

signals:
    // Emitted for each UTF-16 code unit a key types (TypedKeys::Units). The unit never goes into the
    // text: the view shows what the owner renders of it.
    void keyPress(QChar unit);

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
    using Pos = TerminalLines::Pos;
    using RowRef = TerminalLines::RowRef;

    // Layout.
    void setColumns(int wanted);
    void syncColumns();
    int columnsFor(int width) const;
    int visibleRows() const;
    QRect cellRect(Pos pos) const; // in viewport coordinates
    Pos posAt(const QPoint& point) const;
    void scrollToRow(int row);
    // The first row to show so that row is in view, starting from top.
    int topShowing(int row, int top) const;
    void noteTrimmed(TerminalLines::Removed removed, const QString& removedText);

    // Editing.
    void replace(Pos from, Pos to, QStringView text, const TextStyle& style = {});
    bool hasSelection() const { return caret != anchor; }
    Pos selectionBegin() const { return caret < anchor ? caret : anchor; }
    Pos selectionEnd() const { return caret < anchor ? anchor : caret; }
    Pos rowMove(int rows) const;
    void moveCaret(Pos to, bool select);
    void deleteForward();
    bool navigate(const QKeyEvent* event);

    // Repainting, held back while an update is open.
    void contentChanged();
    void requestPacedRepaint();
    void stopRepaintTimer();
    void requestRepaint();
    void updateScrollBar();
    void restartBlink();

    TerminalLines lines;
    Pos caret;
    Pos anchor;
    int updateDepth = 0;
    int syncedWidth = -1;    // the hidden width columns were last counted at
    int pendingRowShift = 0; // rows trimmed inside an update, for the scroll bar
    bool scrollPending = false;
    bool caretShown = true;
    QBasicTimer blinkTimer;
    // Rendering calls can come thousands of times a second; the view repaints at most at the
    // screen's pace and catches up with a timer.
    QBasicTimer repaintTimer;
    QElapsedTimer sinceRepaint;
    TerminalPainter rowPainter;
    AccessibleChanges accessible{*this};
};

#endif
