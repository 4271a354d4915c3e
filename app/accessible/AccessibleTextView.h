// SPDX-License-Identifier: MIT
#ifndef ACCESSIBLETEXTVIEW_H
#define ACCESSIBLETEXTVIEW_H

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

// What a text view offers assistive technology, in offsets into its whole text. A widget that
// implements it (Q_INTERFACES) is shown as a text by TextViewAccessible.
class AccessibleTextView {
public:
    virtual ~AccessibleTextView() = default;

    virtual QString text() const = 0;
    virtual QString textBetween(int start, int end) const = 0;
    virtual int textLength() const = 0;
    virtual int caretPosition() const = 0;
    virtual int selectionStart() const = 0;
    virtual int selectionLength() const = 0;
    virtual void setSelection(int start, int length) = 0;
    // A read-only view's caret is not the reader's to move.
    virtual bool isReadOnly() const = 0;
    virtual QRect characterRect(int offset) const = 0;    // global coordinates; null where unknown
    virtual int offsetAt(const QPoint& global) const = 0; // -1 where there is no character
    virtual void scrollToText(int start, int end) = 0;
};

Q_DECLARE_INTERFACE(AccessibleTextView, "org.quarn.AccessibleTextView")

#endif
