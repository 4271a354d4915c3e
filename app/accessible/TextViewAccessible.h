// SPDX-License-Identifier: MIT
#ifndef TEXTVIEWACCESSIBLE_H
#define TEXTVIEWACCESSIBLE_H

#include <QAccessibleWidget>

class AccessibleTextView;

// Shows a text view to assistive technology as a text: its whole text, caret and selection, as a
// screen reader expects of a text editor, or of a read-only text where the view says so.
class TextViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // Installs the factory once; a view calls it when it is made.
    static void install();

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
    TextViewAccessible(QWidget* widget, AccessibleTextView* view);

    // The factory for QAccessible::installFactory; the accessibility cache owns what it returns.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    AccessibleTextView* const view;
};

#endif
