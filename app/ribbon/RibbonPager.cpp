// SPDX-License-Identifier: MIT
#include "RibbonPager.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Stacks a caption bar of fixed height over a tab widget and keeps its own list of pages beside
// the tabs. Page indexes count in that full list, while tab positions skip the pages without a
// tab, so the two differ once a page is made unreachable. The titles run parallel to the pages,
// and a page has to be added before its title or reach is changed.
constexpr int kHeight = 149;
constexpr int kCaptionBarHeight = 24;
constexpr QPoint kApplicationButtonPosition{6, 2};

} // namespace

RibbonPager::RibbonPager(QWidget* parent)
    : QWidget(parent), captionBar(new QLabel(this)), pages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("ribbonPager"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);
    captionBar->setObjectName(QStringLiteral("ribbonCaptionBar"));
    captionBar->setAlignment(Qt::AlignCenter);
    captionBar->setFixedHeight(kCaptionBarHeight);
    // It names the connected device in the device's own words.
    captionBar->setTextFormat(Qt::PlainText);
    pages->setObjectName(QStringLiteral("ribbonPages"));
    pages->setMovable(false);
    pages->tabBar()->setDrawBase(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(captionBar);
    layout->addWidget(pages, 1);
}

void RibbonPager::addPage(QWidget* page, const QString& title)
{
    allPages << page;
    titles << title;
    pages->addTab(page, title);
}

int RibbonPager::pageCount() const
{
    return int(allPages.size());
}

QWidget* RibbonPager::page(int index) const
{
    // An index out of range gives a null page, as pageTitle() gives an empty title.
    return allPages.value(index);
}

QString RibbonPager::pageTitle(int index) const
{
    return titles.value(index);
}

int RibbonPager::tabIndex(QWidget* page) const
{
    return pages->indexOf(page);
}

void RibbonPager::setPageTitle(QWidget* page, const QString& title)
{
    // The page's place in allPages picks the title, so the page must have been added. The title is
    // stored even without a tab, for setPageReachable() to use later.
    titles[allPages.indexOf(page)] = title;
    if (const int index = tabIndex(page); index >= 0)
        pages->setTabText(index, title);
}

void RibbonPager::setPageReachable(QWidget* page, bool reachable)
{
    // A hidden tab would still be a tab to a screen reader.
    const int index = tabIndex(page);
    if (!reachable && index >= 0) {
        // This takes away the tab but does not delete the page, so the pointer in allPages stays
        // good.
        pages->removeTab(index);
    } else if (reachable && index < 0) {
        const qsizetype position = allPages.indexOf(page);
        int tabsBefore = 0;
        // Counts the tabs in front of the page. With pages A, B and C and A hidden, C has position
        // 2 but only B before it, so it goes in at tab 1.
        for (qsizetype i = 0; i < position; ++i)
            tabsBefore += tabIndex(allPages[i]) >= 0 ? 1 : 0;
        pages->insertTab(tabsBefore, page, titles[position]);
    }
}

bool RibbonPager::isPageReachable(QWidget* page) const
{
    return tabIndex(page) >= 0;
}

void RibbonPager::setCurrentPage(QWidget* page)
{
    pages->setCurrentWidget(page);
}

QWidget* RibbonPager::currentPage() const
{
    return pages->currentWidget();
}

void RibbonPager::setCaption(const QString& caption)
{
    captionBar->setText(caption);
}

QString RibbonPager::caption() const
{
    return captionBar->text();
}

void RibbonPager::setApplicationButton(QAbstractButton* button)
{
    button->setParent(this);
    button->move(kApplicationButtonPosition);
    button->raise();
}
