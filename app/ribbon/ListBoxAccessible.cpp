// SPDX-License-Identifier: MIT
#include "ListBoxAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>

namespace {
constexpr char kNamedProperty[] = "accessibleByName";
}

ListBoxAccessible::ListBoxAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

QAccessibleInterface* ListBoxAccessible::create(const QString& className, QObject* object)
{
    auto* list = qobject_cast<QComboBox*>(object);
    // The factory is asked about objects of other kinds too; null leaves them, and combo boxes
    // that were never attached, to other factories.
    if (className != QLatin1String("QComboBox") || list == nullptr ||
        !list->property(kNamedProperty).toBool())
        return nullptr;
    return new ListBoxAccessible(list);
}

void ListBoxAccessible::attach(QComboBox* list)
{
    // A static initialiser runs once, so attaching many lists installs the factory a single time.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&ListBoxAccessible::create);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // The mark must be set before the query below, which may run create: without it create would
    // decline this list.
    list->setProperty(kNamedProperty, true);
    // An interface made before this one stays cached: drop it, so the next query asks the factory.
    QAccessibleInterface* kept = QAccessible::queryAccessibleInterface(list);
    // An interface that create already made passes the cast and is kept, so attaching a list twice
    // does no harm.
    if (kept != nullptr && dynamic_cast<ListBoxAccessible*>(kept) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(kept));
}

QComboBox* ListBoxAccessible::list() const
{
    return static_cast<QComboBox*>(widget());
}

QString ListBoxAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return list()->currentText();
    return QAccessibleWidget::text(type);
}

int ListBoxAccessible::childCount() const
{
    // The count must agree with child(): the view is always index 0, and the line edit is index 1
    // only while the list is editable.
    return list()->lineEdit() != nullptr ? 2 : 1;
}

QAccessibleInterface* ListBoxAccessible::child(int index) const
{
    if (index == 0)
        return QAccessible::queryAccessibleInterface(list()->view());
    if (index == 1 && list()->lineEdit() != nullptr)
        return QAccessible::queryAccessibleInterface(list()->lineEdit());
    return nullptr;
}

int ListBoxAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (int i = 0; i < childCount(); ++i) {
        // Comparing pointers is enough, because the accessibility cache returns the same interface
        // for the same object as long as it lives.
        if (this->child(i) == child)
            return i;
    }
    return -1;
}

QAccessible::State ListBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    // Read from the view at each query, by the same test doAction uses, so the reported state and
    // the effect of the next action agree.
    state.expanded = list()->view()->isVisible();
    state.editable = list()->isEditable();
    return state;
}

QStringList ListBoxAccessible::actionNames() const
{
    return {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()};
}

void ListBoxAccessible::doAction(const QString& actionName)
{
    // Both actions do the same thing, opening a closed list and closing an open one; any other
    // name is ignored.
    if (actionName != QAccessibleActionInterface::showMenuAction() &&
        actionName != QAccessibleActionInterface::pressAction())
        return;
    if (list()->view()->isVisible())
        list()->hidePopup();
    else
        list()->showPopup();
}
