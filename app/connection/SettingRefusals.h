// SPDX-License-Identifier: MIT
#ifndef SETTINGREFUSALS_H
#define SETTINGREFUSALS_H

#include "Uart.h"

#include <QObject>
#include <QString>

// Tells of each setting the window's data channel refused, as a notice for the status bar that
// names the setting, its value and why (data bits, parity and stop bits, which go together, all
// three); the controls keep what was chosen. A port without modem
// lines refusing RTS or DTR is not told: the line group shows that port greyed out already.
class SettingRefusals : public QObject {
    Q_OBJECT
public:
    // Watches channel from now on, whichever thread sends its settings; channel must close before
    // this goes.
    explicit SettingRefusals(CUart& channel, QObject* parent = nullptr);

    // What the status bar says of the refusal, empty when it tells nothing.
    static QString notice(CUart::Setting setting, const CUart::LineSettings& line, ZU_STATUS status);

signals:
    // On the UI thread.
    void refused(const QString& notice);
};

#endif
