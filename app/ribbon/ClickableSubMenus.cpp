// SPDX-License-Identifier: MIT
#include "ClickableSubMenus.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

// Filters the menu's own events: a left release or Enter on an enabled entry with a sub-menu
// closes the menu and triggers the entry, while other events pass on to the menu.
ClickableSubMenus::ClickableSubMenus(QMenu* menu) : QObject(menu), menu(menu)
{
    menu->installEventFilter(this);
}

bool ClickableSubMenus::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != menu)
        return false;
    QAction* chosen = nullptr;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            chosen = menu->actionAt(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            chosen = menu->activeAction();
    }
    if (chosen == nullptr || chosen->menu() == nullptr || !chosen->isEnabled())
        return false;
    // Closed before the trigger, so the action's handlers run with the menu already gone;
    // returning true then keeps QMenu from handling the same event.
    menu->close();
    chosen->trigger();
    return true;
}
