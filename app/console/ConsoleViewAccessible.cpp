// SPDX-License-Identifier: MIT
#include "ConsoleViewAccessible.h"

#include "ConsoleView.h"

// Answers assistive technology's questions about the console by forwarding them to the view, and
// keeps no text, cursor or selection of its own. Text, cursor and selection offsets all index the
// string that the view's text() returns at that moment, so an offset kept across calls may point
// elsewhere once the device has sent more. Changes go the other way through the view's
// setSelection(), while the cursor can't be moved from here.
ConsoleViewAccessible::ConsoleViewAccessible(ConsoleView* view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

QAccessibleInterface* ConsoleViewAccessible::create(const QString& className, QObject* object)
{
    // The name check is what justifies the static_cast below; for other classes the null result
    // lets Qt go on looking.
    if (className == QLatin1String("ConsoleView") && object && object->isWidgetType())
        return new ConsoleViewAccessible(static_cast<ConsoleView*>(object));
    return nullptr;
}

ConsoleView* ConsoleViewAccessible::view() const
{
    return static_cast<ConsoleView*>(widget());
}

void* ConsoleViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The text interface is a second base class, so the cast must adjust the pointer before it
    // becomes void*.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ConsoleViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The role is EditableText, so this flag is what marks the text as not editable.
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString ConsoleViewAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return view()->text();
    return QAccessibleWidget::text(type);
}

void ConsoleViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
    // The end is exclusive: start 5 and length 3 give 5 and 8. With nothing selected, or another
    // index, both stay 0.
    if (selectionIndex == 0 && view()->selectionLength() > 0) {
        *startOffset = view()->selectionStart();
        *endOffset = *startOffset + view()->selectionLength();
    }
}

int ConsoleViewAccessible::selectionCount() const
{
    return view()->selectionLength() > 0 ? 1 : 0;
}

// The view holds one selection, so adding one replaces it.
void ConsoleViewAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void ConsoleViewAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        view()->setSelection(view()->caretPosition(), 0);
}

void ConsoleViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        view()->setSelection(startOffset, endOffset - startOffset);
}

int ConsoleViewAccessible::cursorPosition() const
{
    return view()->caretPosition();
}

// The caret is the device's cursor: only the device moves it.
void ConsoleViewAccessible::setCursorPosition(int) {}

QString ConsoleViewAccessible::text(int startOffset, int endOffset) const
{
    return view()->text().mid(startOffset, endOffset - startOffset);
}

int ConsoleViewAccessible::characterCount() const
{
    return int(view()->text().size());
}

QRect ConsoleViewAccessible::characterRect(int) const
{
    return {};
}

int ConsoleViewAccessible::offsetAtPoint(const QPoint&) const
{
    return -1;
}

void ConsoleViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // Scrolling works by selecting the range, which replaces the user's selection.
    view()->setSelection(startIndex, endIndex - startIndex);
}

QString ConsoleViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}
