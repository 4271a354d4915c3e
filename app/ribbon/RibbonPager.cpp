// SPDX-License-Identifier: MIT
#include "RibbonPager.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Stacks a caption bar over a tab widget and forwards the page calls to that widget. Callers may
// name a page by pointer; its tab index is looked up at each call and not kept, so no index here
// can go stale. The application button stays outside the layout and floats over the top-left
// corner.
constexpr int kHeight = 149;
constexpr int kCaptionBarHeight = 24;
constexpr QPoint kApplicationButtonPosition{6, 2};

} // namespace

RibbonPager::RibbonPager(QWidget* parent)
    : QWidget(parent), captionBar(new QLabel(this)), pages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("ribbonPager"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);
    captionBar->setObjectName(QStringLiteral("ribbonCaptionBar"));
    captionBar->setAlignment(Qt::AlignCenter);
    captionBar->setFixedHeight(kCaptionBarHeight);
    pages->setObjectName(QStringLiteral("ribbonPages"));
    pages->setMovable(false);
    pages->tabBar()->setDrawBase(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(captionBar);
    // The stretch gives the pages what the caption bar leaves: 149 - 24 = 125 pixels.
    layout->addWidget(pages, 1);
}

void RibbonPager::addPage(QWidget* page, const QString& title)
{
    pages->addTab(page, title);
}

int RibbonPager::pageCount() const
{
    return pages->count();
}

QWidget* RibbonPager::page(int index) const
{
    return pages->widget(index);
}

QString RibbonPager::pageTitle(int index) const
{
    return pages->tabText(index);
}

void RibbonPager::setPageTitle(QWidget* page, const QString& title)
{
    pages->setTabText(pages->indexOf(page), title);
}

void RibbonPager::setPageReachable(QWidget* page, bool reachable)
{
    const int index = pages->indexOf(page);
    pages->setTabVisible(index, reachable);
    pages->setTabEnabled(index, reachable);
}

bool RibbonPager::isPageReachable(QWidget* page) const
{
    // A widget that is not a page has index -1, for which both queries answer false.
    const int index = pages->indexOf(page);
    return pages->isTabVisible(index) && pages->isTabEnabled(index);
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
    // A change of parent hides a widget, so a button set while the ribbon is already on screen
    // needs a show() from the caller. No layout places it, hence the fixed position and the raise
    // above the caption bar and tabs.
    button->setParent(this);
    button->move(kApplicationButtonPosition);
    button->raise();
}
