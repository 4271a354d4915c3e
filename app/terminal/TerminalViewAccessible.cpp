// SPDX-License-Identifier: MIT
#include "TerminalViewAccessible.h"

#include "TerminalView.h"

// Answers assistive technology from the view's current state on each call and keeps no copy of its
// own. create() makes the object for a view and interface_cast() hands out its text side; the
// other calls translate between offsets into the whole text and the view's positions, rows and
// rectangles. Selection and caret changes go through TerminalView::setSelection(), while text and
// geometry come from private members that the view opens to this class as a friend.
TerminalViewAccessible::TerminalViewAccessible(TerminalView* view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

QAccessibleInterface* TerminalViewAccessible::create(const QString& className, QObject* object)
{
    // Qt asks factories about each class name up the inheritance chain. The name match is what
    // makes the static_cast valid, and null leaves the object to other factories.
    if (className == QLatin1String("TerminalView") && object && object->isWidgetType())
        return new TerminalViewAccessible(static_cast<TerminalView*>(object));
    return nullptr;
}

TerminalView* TerminalViewAccessible::view() const
{
    return static_cast<TerminalView*>(widget());
}

void* TerminalViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast has to happen before the pointer becomes void*: the text interface is a second
    // base, at a different address from the first.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TerminalViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString TerminalViewAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return view()->text();
    return QAccessibleWidget::text(type);
}

void TerminalViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
    // Any other index, or an empty selection, leaves both offsets 0. The end is exclusive: start 5
    // with length 3 gives 5 and 8.
    if (selectionIndex == 0 && view()->selectionLength() > 0) {
        *startOffset = view()->selectionStart();
        *endOffset = *startOffset + view()->selectionLength();
    }
}

int TerminalViewAccessible::selectionCount() const
{
    return view()->selectionLength() > 0 ? 1 : 0;
}

void TerminalViewAccessible::addSelection(int startOffset, int endOffset)
{
    // The view holds a single selection, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void TerminalViewAccessible::removeSelection(int selectionIndex)
{
    // Collapses at the caret rather than at the selection's start, so the caret stays where it is.
    if (selectionIndex == 0)
        view()->setSelection(view()->caretPosition(), 0);
}

void TerminalViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // The caret lands on endOffset, because the view puts it at start plus length.
    if (selectionIndex == 0)
        view()->setSelection(startOffset, endOffset - startOffset);
}

int TerminalViewAccessible::cursorPosition() const
{
    return view()->caretPosition();
}

void TerminalViewAccessible::setCursorPosition(int position)
{
    view()->setSelection(position, 0);
}

QString TerminalViewAccessible::text(int startOffset, int endOffset) const
{
    const TerminalLines& lines = view()->lines;
    return lines.textBetween(lines.posOf(startOffset), lines.posOf(endOffset));
}

int TerminalViewAccessible::characterCount() const
{
    return view()->lines.length();
}

QRect TerminalViewAccessible::characterRect(int offset) const
{
    const QRect cell = view()->cellRect(view()->lines.posOf(offset));
    return QRect(view()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

int TerminalViewAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = view()->viewport()->mapFromGlobal(point);
    if (!view()->viewport()->rect().contains(local))
        return -1;
    return view()->lines.offsetOf(view()->posAt(local));
}

void TerminalViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    TerminalView* terminal = view();
    const TerminalLines& lines = terminal->lines;
    // End first, start last: if the range is taller than the view, the second call decides and the
    // start stays visible.
    terminal->scrollToRow(lines.globalRow(lines.posOf(endIndex)));
    terminal->scrollToRow(lines.globalRow(lines.posOf(startIndex)));
}

QString TerminalViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One font and colour throughout: no attribute runs to report.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}
