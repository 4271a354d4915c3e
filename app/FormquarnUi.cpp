/*
 * Builds the window's central area: a tab widget with its tabs on the left and two pages, each
 * filled by a TerminalView, one for text and one for hex. Both pages come from one helper, which
 * stores the page and returns its view.
 */
#include "FormquarnUi.h"

#include "TerminalView.h"

#include <QMainWindow>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

TerminalView* addViewPage(QTabWidget* pager, QWidget*& page, const QString& title)
{
    page = new QWidget(pager);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new TerminalView(page);
    layout->addWidget(view);
    pager->addTab(page, title);
    return view;
}

} // namespace

void FormquarnUi::setupUi(QMainWindow* window)
{
    window->setWindowTitle(QStringLiteral("Quarn Board"));
    tabPagerClient = new QTabWidget(window);
    tabPagerClient->setTabPosition(QTabWidget::West);
    memoText = addViewPage(tabPagerClient, tabPagerText, QStringLiteral("Text"));
    memoHex = addViewPage(tabPagerClient, tabPagerHex, QStringLiteral("Hex"));
    window->setCentralWidget(tabPagerClient);
}
