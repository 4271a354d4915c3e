// SPDX-License-Identifier: MIT
#include "AccessibleChanges.h"

#include "TerminalView.h"

void AccessibleChanges::beginUpdate()
{
    inUpdate = true;
    listeningInUpdate = QAccessible::isActive();
}

void AccessibleChanges::endUpdate()
{
    inUpdate = false;
    flush();
}

void AccessibleChanges::inserted(int position, const QString& text)
{
    if (pendingInsert.position >= 0 && pendingInsert.position + int(pendingInsert.text.size()) == position) {
        pendingInsert.text += text;
    } else {
        sendPendingInsert();
        pendingInsert = PendingInsert{position, text};
    }
    caretPending = true;
    if (!inUpdate)
        flush();
}

void AccessibleChanges::removed(int position, const QString& text)
{
    sendPendingInsert();
    QAccessibleTextRemoveEvent event(&view, position, text);
    QAccessible::updateAccessibility(&event);
    caretPending = true;
}

void AccessibleChanges::caretMoved()
{
    if (!listening())
        return;
    caretPending = true;
    if (!inUpdate)
        flush();
}

void AccessibleChanges::sendPendingInsert()
{
    if (pendingInsert.position < 0)
        return;
    QAccessibleTextInsertEvent event(&view, pendingInsert.position, pendingInsert.text);
    pendingInsert = PendingInsert{};
    QAccessible::updateAccessibility(&event);
}

void AccessibleChanges::flush()
{
    if (!QAccessible::isActive()) {
        pendingInsert = PendingInsert{};
        caretPending = false;
        return;
    }
    sendPendingInsert();
    if (!caretPending)
        return;
    caretPending = false;
    const int selected = view.selectionLength();
    if (selected > 0) {
        const int start = view.selectionStart();
        QAccessibleTextSelectionEvent event(&view, start, start + selected);
        QAccessible::updateAccessibility(&event);
    }
    QAccessibleTextCursorEvent event(&view, view.caretPosition());
    QAccessible::updateAccessibility(&event);
}
