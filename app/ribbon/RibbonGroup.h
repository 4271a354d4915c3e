// SPDX-License-Identifier: MIT
#ifndef RIBBONGROUP_H
#define RIBBONGROUP_H

#include <QFrame>

class QLabel;

// One group of a ribbon page: its controls side by side in body(), its caption underneath.
class RibbonGroup : public QFrame {
    Q_OBJECT
public:
    RibbonGroup(const QString& caption, QWidget* parent);

    QWidget* body() const { return bodyWidget; }
    QString caption() const;

private:
    QWidget* bodyWidget = nullptr;
    QLabel* captionLabel = nullptr;
};

#endif
