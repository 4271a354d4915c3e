// SPDX-License-Identifier: MIT
#ifndef HIDDENVIEWSIZER_H
#define HIDDENVIEWSIZER_H

#include <QList>
#include <QObject>
#include <QPointer>

// A tab widget sizes only the page on top. The terminal views wrap and trim by their width, so a
// view on a hidden page must take the size of the one on top, or it keeps a sliver of history.
class HiddenViewSizer : public QObject {
    Q_OBJECT
public:
    HiddenViewSizer(const QList<QWidget*>& views, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> views;
};

#endif
