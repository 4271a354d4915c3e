// SPDX-License-Identifier: MIT
#include "HiddenViewSizer.h"

#include <QEvent>
#include <QWidget>

// Watches every view for resizes and passes the visible one's new size on to the hidden ones.
// Views are held by QPointer, so one deleted elsewhere is skipped.
HiddenViewSizer::HiddenViewSizer(const QList<QWidget*>& views, QObject* parent) : QObject(parent)
{
    for (QWidget* view : views) {
        this->views << view;
        view->installEventFilter(this);
    }
}

bool HiddenViewSizer::eventFilter(QObject* watched, QEvent* event)
{
    auto* resized = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Resize && resized && resized->isVisible()) {
        for (const QPointer<QWidget>& view : std::as_const(views)) {
            if (view && view != resized && !view->isVisible())
                view->resize(resized->size());
        }
    }
    // The event is only observed; returning true would keep the view from handling its own resize.
    return false;
}
