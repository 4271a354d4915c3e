// SPDX-License-Identifier: MIT
#ifndef DROPDOWNBUTTONACCESSIBLE_H
#define DROPDOWNBUTTONACCESSIBLE_H

#include <QAccessibleWidget>
#include <QPointer>

class QMenu;
class QToolButton;

// Shows a button that opens a drop-down list to assistive technology: Connect, a split button
// whose main part opens the device list, and the application button, whose press is its menu.
// Its first action is a press that returns at once and opens the list as a click does; the list
// and an arrow's menu are its children, so their entries are in the tree. The stock interface
// would show an arrow's menu first, running it to its end before it replies, and would give the
// application button no action at all.
class DropdownButtonAccessible : public QAccessibleWidget {
public:
    // Gives the button this interface, with the list that its click opens; for a button that pops
    // up its menu at once, that menu.
    static void attach(QToolButton* button, QMenu* dropdown);
    // The factory for QAccessible::installFactory; the accessibility cache owns what it returns.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    DropdownButtonAccessible(QToolButton* button, QMenu* dropdown);

    QToolButton* button() const;
    QList<QMenu*> menus() const;

    QPointer<QMenu> dropdown;
};

#endif
