// SPDX-License-Identifier: MIT
#ifndef NAMEDCHILD_H
#define NAMEDCHILD_H

#include <QWidget>

// The one child widget of that type and accessible name, as assistive technology finds it.
template <typename T> T* namedChild(const QWidget& parent, const QString& accessibleName)
{
    T* found = nullptr;
    for (T* child : parent.findChildren<T*>()) {
        if (child->accessibleName() == accessibleName) {
            if (found)
                return nullptr;
            found = child;
        }
    }
    return found;
}

#endif
