// SPDX-License-Identifier: MIT
#ifndef ADDEDPORTCONNECT_H
#define ADDEDPORTCONNECT_H

#include "Formquarn.h"
#include "FormquarnUi.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

// Adds name as "Add Port..." does and connects it from the application menu's "Connect UART";
// false if the menu has no entry for it.
inline bool connectAddedPort(TForm1& form, const QString& name)
{
    form.AddPorts(name);
    form.ui->menuButtonBig->popup(QPoint(0, 0));
    form.ui->menuButtonBig->hide();
    for (QAction* entry : form.ui->menuConnectUart->actions()) {
        if (!qobject_cast<QWidgetAction*>(entry) && entry->text().startsWith(name + QStringLiteral(" ("))) {
            entry->trigger();
            return true;
        }
    }
    return false;
}

#endif
