// SPDX-License-Identifier: MIT
#ifndef CONSOLEVIEWACCESSIBLE_H
#define CONSOLEVIEWACCESSIBLE_H

#include <QAccessibleWidget>

class ConsoleView;

// Shows the console to assistive technology as a read-only text: its scrollback and screen rows,
// the emulator's cursor as the caret, and the mouse selection.
class ConsoleViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ConsoleViewAccessible(ConsoleView* view);

    // The factory for QAccessible::installFactory; the accessibility cache owns what it returns.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    ConsoleView* view() const;
};

#endif
