#ifndef TERMINALVIEW_H
#define TERMINALVIEW_H

#include <QAbstractScrollArea>
#include <QString>

// The terminal's text and hex views. A memo-like view that holds logical lines and wraps them
// itself in a fixed-pitch font, so appending, counting rows and trimming never lay out text.
// Every character a key produces goes to keyPress() instead of into the text.
class TerminalView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TerminalView(QWidget* parent = nullptr);
    ~TerminalView() override;

    // Rendering operations.
    int rowCount() const;              // rows as laid out; an empty last row after a line break not counted
    void deleteFirstRows(int rows);    // same rows remain as after that many single deletions
    void caretToEnd();                 // empty selection at the end, scrolled into view
    void insertAtCaret(const QString& text); // replaces the selection; caret ends after the text
    void newLine();                    // one line break at the end of the text, caret at the end
    void beginUpdate();                // nested; only the outermost pair takes effect
    void endUpdate();                  // repaints once

    // What a memo offers its user.
    void copy() const;                 // selection to the clipboard; nothing selected: clipboard untouched
    void paste();                      // clipboard text at the caret, replacing the selection
    void clear();
    void scrollCaretIntoView();

    QString text() const;              // lines joined with '\n'
    int caretPosition() const;         // offset into text()
    int selectionStart() const;
    int selectionLength() const;
    void setSelection(int start, int length); // caret ends at start + length

signals:
    // Emitted for each UTF-16 code unit a key produces; the receiver sets it to 0 to keep it out
    // of the text. Connect it directly: the receiver writes through the reference.
    void keyPress(QChar& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
};

#endif
