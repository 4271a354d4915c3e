// SPDX-License-Identifier: MIT
#ifndef STATUSNOTICE_H
#define STATUSNOTICE_H

#include "StatusPanel.h"

#include <QTimer>

#include <chrono>

// A panel of the status bar that tells of something that happened (a setting the device refused)
// for a while, then hides. Unlike the bar's own messages, no menu's status tip wipes it.
class StatusNotice : public StatusPanel {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kShownFor{10};

    explicit StatusNotice(QWidget* parent);

    // Shows notice for kShownFor from now, in place of the one before.
    void showNotice(const QString& notice);

private:
    QTimer hideTimer_;
};

#endif
