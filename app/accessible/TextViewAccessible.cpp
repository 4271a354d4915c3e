// SPDX-License-Identifier: MIT
#include "TextViewAccessible.h"

#include "AccessibleTextView.h"

#include <QAccessible>
#include <QWidget>

// Bridges Qt's accessibility framework to widgets that implement AccessibleTextView. Once
// install() has registered create(), Qt hands it objects and gets an adapter for those that
// qualify. The adapter keeps no text, caret or selection of its own: each query reads the view at
// that moment, and each change goes back through it. Qt speaks in start and end offsets and the
// view in start and length, so the selection methods convert between them.
TextViewAccessible::TextViewAccessible(QWidget* widget, AccessibleTextView* view)
    : QAccessibleWidget(widget, QAccessible::EditableText), view(view)
{
}

void TextViewAccessible::install()
{
    // The static's initialiser runs on the first call only, so many views can call this and the
    // factory is still registered once.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&TextViewAccessible::create);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

QAccessibleInterface* TextViewAccessible::create(const QString& className, QObject* object)
{
    Q_UNUSED(className);
    // A null object also ends here, because the cast yields null and the test stops before
    // isWidgetType(). Returning null leaves the object to other factories.
    auto* view = qobject_cast<AccessibleTextView*>(object);
    if (view == nullptr || !object->isWidgetType())
        return nullptr;
    return new TextViewAccessible(static_cast<QWidget*>(object), view);
}

void* TextViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The text interface is a second base at its own address, and void* loses the type, so the
    // cast must happen here.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (view->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString TextViewAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return view->text();
    return QAccessibleWidget::text(type);
}

void TextViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
    // Offset 5 with length 3 is reported as 5 to 8, the end being exclusive.
    if (selectionIndex == 0 && view->selectionLength() > 0) {
        *startOffset = view->selectionStart();
        *endOffset = *startOffset + view->selectionLength();
    }
}

int TextViewAccessible::selectionCount() const
{
    return view->selectionLength() > 0 ? 1 : 0;
}

void TextViewAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TextViewAccessible::removeSelection(int selectionIndex)
{
    // An empty selection at the caret deselects without moving it.
    if (selectionIndex == 0)
        view->setSelection(view->caretPosition(), 0);
}

void TextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Offsets 4 and 9 become start 4, length 5.
    if (selectionIndex == 0)
        view->setSelection(startOffset, endOffset - startOffset);
}

int TextViewAccessible::cursorPosition() const
{
    return view->caretPosition();
}

void TextViewAccessible::setCursorPosition(int position)
{
    if (!view->isReadOnly())
        view->setSelection(position, 0);
}

QString TextViewAccessible::text(int startOffset, int endOffset) const
{
    return view->textBetween(startOffset, endOffset);
}

int TextViewAccessible::characterCount() const
{
    return view->textLength();
}

QRect TextViewAccessible::characterRect(int offset) const
{
    return view->characterRect(offset);
}

int TextViewAccessible::offsetAtPoint(const QPoint& point) const
{
    // Both sides use global coordinates, so the point needs no mapping.
    return view->offsetAt(point);
}

void TextViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    view->scrollToText(startIndex, endIndex);
}

QString TextViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // Styles are not reported: the whole text is one run of the default attributes, so a reader
    // stepping from run to run always moves on.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}
