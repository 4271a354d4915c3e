// SPDX-License-Identifier: MIT
#ifndef RIBBONPAGER_H
#define RIBBONPAGER_H

#include <QWidget>

class QAbstractButton;
class QLabel;
class QTabWidget;

// The ribbon across the top of the window: a caption bar, the page tabs and the page on top,
// with the round application button over the top-left corner.
class RibbonPager : public QWidget {
    Q_OBJECT
public:
    explicit RibbonPager(QWidget* parent);

    void addPage(QWidget* page, const QString& title);
    int pageCount() const;
    QWidget* page(int index) const;
    QString pageTitle(int index) const;
    void setPageTitle(QWidget* page, const QString& title);
    // An unreachable page has its tab hidden and disabled, so no click, key or wheel brings it on top.
    void setPageReachable(QWidget* page, bool reachable);
    bool isPageReachable(QWidget* page) const;
    void setCurrentPage(QWidget* page);
    QWidget* currentPage() const;

    void setCaption(const QString& caption);
    QString caption() const;

    void setApplicationButton(QAbstractButton* button);

private:
    QLabel* captionBar = nullptr;
    QTabWidget* pages = nullptr;
};

#endif
