// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include <QInputDialog>

void TForm1::connectTypeAddPortClick()
{
    bool accepted = false;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("Add Port"),
                              QStringLiteral("Tty path, rfc2217://HOST:PORT or socket://HOST:PORT:"),
                              QLineEdit::Normal, QString(), &accepted);
    if (accepted)
        AddPorts(name);
    FocusActiveView();
}

void TForm1::AddPorts(const QString& names)
{
    // Through the menus' channel: the library keeps one list for every channel.
    if (const ZU_STATUS status = addedPorts.add(uartList, names); status != ZU_OK)
        ShowError(AddedPorts::refusal(names.trimmed(), status));
}
