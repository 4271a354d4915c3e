// SPDX-License-Identifier: MIT
#ifndef REDRAWCOUNTER_H
#define REDRAWCOUNTER_H

#include <QEvent>
#include <QList>
#include <QWidget>

// Counts the paint and layout events of the widgets it watches.
class RedrawCounter : public QObject {
public:
    explicit RedrawCounter(const QList<QWidget*>& watched)
    {
        for (QWidget* widget : watched)
            widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

#endif
