// SPDX-License-Identifier: MIT
#ifndef CLICKABLESUBMENUS_H
#define CLICKABLESUBMENUS_H

#include <QObject>

class QMenu;

// Lets the entries of a menu that open a sub-list be chosen themselves, as the main entries of a
// two-pane menu are: a click or Enter on such an entry closes the menu and triggers the entry's
// action, while hovering still shows its sub-list. Installed on the menu, owned by it.
class ClickableSubMenus : public QObject {
    Q_OBJECT
public:
    explicit ClickableSubMenus(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* menu;
};

#endif
