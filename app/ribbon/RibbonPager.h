// SPDX-License-Identifier: MIT
#ifndef RIBBONPAGER_H
#define RIBBONPAGER_H

#include <QList>
#include <QStringList>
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
    // An unreachable page has no tab, so no click, key or wheel brings it on top, and a screen
    // reader does not list it; it keeps its place and title for when it is reachable again.
    void setPageReachable(QWidget* page, bool reachable);
    bool isPageReachable(QWidget* page) const;
    void setCurrentPage(QWidget* page);
    QWidget* currentPage() const;

    void setCaption(const QString& caption);
    QString caption() const;

    void setApplicationButton(QAbstractButton* button);

private:
    int tabIndex(QWidget* page) const;

    QLabel* captionBar = nullptr;
    QTabWidget* pages = nullptr;
    // Every page in its order, with its title, tab or none.
    QList<QWidget*> allPages;
    QStringList titles;
};

#endif
