// SPDX-License-Identifier: MIT
#include "StatusNotice.h"

// Starts hidden; showNotice() shows the panel and restarts one single-shot timer, so a later
// notice gets its full time.
StatusNotice::StatusNotice(QWidget* parent) : StatusPanel(Role::Value, QString(), parent)
{
    hide();
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kShownFor);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void StatusNotice::showNotice(const QString& notice)
{
    showText(notice);
    show();
    hideTimer_.start();
}
