// SPDX-License-Identifier: MIT
#ifndef ACCESSIBLECHANGES_H
#define ACCESSIBLECHANGES_H

#include <QAccessible>
#include <QString>

class TerminalView;

// What assistive technology hears of a terminal view's changes. Rendering inserts byte by byte, so
// inside an update insertions that follow each other go out as one, and the caret once, at its end.
class AccessibleChanges {
public:
    explicit AccessibleChanges(TerminalView& view) : view(view) {}

    // Around the view's outermost update. Whether anyone listens is asked once for all of it.
    void beginUpdate();
    void endUpdate();
    // Whether changes are worth noting at all: finding the text a change removed costs. Asked for
    // every piece rendering appends, so kept inline.
    bool listening() const { return inUpdate ? listeningInUpdate : QAccessible::isActive(); }

    void inserted(int position, const QString& text);
    void removed(int position, const QString& text);
    void caretMoved();

private:
    struct PendingInsert {
        int position = -1;
        QString text;
    };

    void sendPendingInsert();
    void flush();

    TerminalView& view;
    bool inUpdate = false;
    bool listeningInUpdate = false;
    bool caretPending = false;
    PendingInsert pendingInsert;
};

#endif
