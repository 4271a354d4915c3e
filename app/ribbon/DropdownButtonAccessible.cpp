// SPDX-License-Identifier: MIT
#include "DropdownButtonAccessible.h"

#include <QAccessible>
#include <QMenu>
#include <QMetaObject>
#include <QToolButton>

namespace {
// Replaces the stock accessible interface of chosen tool buttons. attach() stores the drop-down in
// a dynamic property of the button, and create(), which Qt calls when it needs an interface,
// builds this class only if it finds that property. From then on menus() is the one list behind
// the child count, the children and their indexes, so these agree, while actionNames() and
// doAction() both depend on the button's popup mode.
constexpr char kDropdownProperty[] = "accessibleDropdown";
}

DropdownButtonAccessible::DropdownButtonAccessible(QToolButton* button, QMenu* dropdown)
    : QAccessibleWidget(button, QAccessible::ButtonMenu), dropdown(dropdown)
{
}

void DropdownButtonAccessible::attach(QToolButton* button, QMenu* dropdown)
{
    // The initializer of a function's static runs once, so the factory is installed a single time
    // however many buttons are attached.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&DropdownButtonAccessible::create);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    button->setProperty(kDropdownProperty, QVariant::fromValue<QObject*>(dropdown));
    // Clears the property when the drop-down goes, so create() does not read a dangling pointer.
    // With the button as context, the connection ends if the button goes first.
    QObject::connect(dropdown, &QObject::destroyed, button,
                     [button] { button->setProperty(kDropdownProperty, QVariant()); });
    // Setting the button's text already made and kept its stock interface: drop that one, so the
    // next query asks the factory again.
    QAccessibleInterface* kept = QAccessible::queryAccessibleInterface(button);
    if (kept != nullptr && dynamic_cast<DropdownButtonAccessible*>(kept) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(kept));
}

QAccessibleInterface* DropdownButtonAccessible::create(const QString& className, QObject* object)
{
    auto* button = qobject_cast<QToolButton*>(object);
    // Qt asks again with the name of each base class, so a subclass of QToolButton still matches
    // here. Null lets it try other factories.
    if (className != QLatin1String("QToolButton") || button == nullptr)
        return nullptr;
    auto* dropdown = qobject_cast<QMenu*>(button->property(kDropdownProperty).value<QObject*>());
    return dropdown != nullptr ? new DropdownButtonAccessible(button, dropdown) : nullptr;
}

QToolButton* DropdownButtonAccessible::button() const
{
    return static_cast<QToolButton*>(widget());
}

QList<QMenu*> DropdownButtonAccessible::menus() const
{
    QList<QMenu*> menus;
    if (dropdown != nullptr)
        menus << dropdown;
    // The drop-down may be the button's own menu, which must not be listed twice.
    if (button()->menu() != nullptr && button()->menu() != dropdown)
        menus << button()->menu();
    return menus;
}

QString DropdownButtonAccessible::text(QAccessible::Text type) const
{
    // Without an accessible name the button's text serves, minus its mnemonic mark: "&Connect"
    // reads as "Connect".
    if (type == QAccessible::Name && button()->accessibleName().isEmpty())
        return QString(button()->text()).remove(QLatin1Char('&'));
    return QAccessibleWidget::text(type);
}

QAccessible::State DropdownButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.hasPopup = true;
    state.pressed = button()->isDown();
    return state;
}

int DropdownButtonAccessible::childCount() const
{
    return int(menus().size());
}

QAccessibleInterface* DropdownButtonAccessible::child(int index) const
{
    const QList<QMenu*> all = menus();
    return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all.at(index)) : nullptr;
}

int DropdownButtonAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // An object that is not a QMenu casts to null, which menus() never holds, so the result is -1.
    return child != nullptr ? int(menus().indexOf(qobject_cast<QMenu*>(child->object()))) : -1;
}

QStringList DropdownButtonAccessible::actionNames() const
{
    if (!button()->isEnabled())
        return {};
    QStringList names{pressAction()};
    // An instant-popup button gets no second action, as its press already shows the menu.
    if (button()->menu() != nullptr && button()->popupMode() != QToolButton::InstantPopup)
        names << showMenuAction();
    return names + QAccessibleWidget::actionNames();
}

void DropdownButtonAccessible::doAction(const QString& actionName)
{
    if (!button()->isEnabled())
        return;
    // Queued, so the caller gets its reply before the button acts; showing the arrow's menu
    // waits for the menu to close.
    QToolButton* target = button();
    const bool opensMenu = target->popupMode() == QToolButton::InstantPopup;
    if (actionName == pressAction() && !opensMenu)
        QMetaObject::invokeMethod(target, &QToolButton::click, Qt::QueuedConnection);
    else if (actionName == pressAction() || actionName == showMenuAction())
        QMetaObject::invokeMethod(target, &QToolButton::showMenu, Qt::QueuedConnection);
    else
        QAccessibleWidget::doAction(actionName);
}
