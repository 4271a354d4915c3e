// SPDX-License-Identifier: MIT
#ifndef LISTBOXACCESSIBLE_H
#define LISTBOXACCESSIBLE_H

#include <QAccessibleWidget>

class QComboBox;

// Shows a drop-down list with an accessible name to assistive technology by that name, its value
// apart. On Linux the stock interface names a list by its current item, so a screen reader reads
// "None, combo box" for parity and for flow control alike. Like the stock one, its children are
// the dropped-down list and, for an editable list, its text field, and it opens and closes the list.
class ListBoxAccessible : public QAccessibleWidget {
public:
    // The factory for QAccessible::installFactory, installed once by the first call of attach().
    static QAccessibleInterface* create(const QString& className, QObject* object);
    // Gives the list this interface, from now on.
    static void attach(QComboBox* list);

    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    explicit ListBoxAccessible(QComboBox* list);
    QComboBox* list() const;
};

#endif
