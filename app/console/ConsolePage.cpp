// SPDX-License-Identifier: MIT
#include "ConsolePage.h"

#include "ConsoleView.h"
#include "HiddenViewSizer.h"

#include <QTabWidget>
#include <QVBoxLayout>

// Puts a console view on a tab of its own while the feature is on, and joins it to the rest of the
// client. Received blocks and locally echoed keys share one path into the view, which queues them
// while holding and replays them on release, so their order is kept. Bytes from the view leave
// through the sending signal. The backspace and font choices are copied back from the view's
// signals, since the view is destroyed each time the page is hidden.
ConsolePage::ConsolePage(QTabWidget& pager, QList<QWidget*> otherViews, const int& useCrLf,
                         const int& localEcho)
    : pager(pager), otherViews(std::move(otherViews)), useCrLf(useCrLf), localEcho(localEcho),
      pixelSize(ConsoleView::kDefaultFontPixelSize)
{
}

ConsolePage::~ConsolePage()
{
    delete page;
}

void ConsolePage::setShown(bool on)
{
    if (on == isShown()) {
        if (on)
            pager.setCurrentWidget(page);
        return;
    }
    if (!on) {
        // The view goes with its page and the QPointer turns null, which is what isShown() tests.
        // Bytes still held are dropped, or they would turn up in the next view.
        delete page;
        held.take();
        return;
    }
    page = new QWidget;
    page->setObjectName(QStringLiteral("tabPagerConsole"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    view = new ConsoleView(useCrLf, page);
    view->setObjectName(QStringLiteral("memoConsole"));
    view->setBackspaceSendsBs(backspaceBs);
    view->setFontPixelSize(pixelSize);
    layout->addWidget(view);
    new HiddenViewSizer(otherViews + QList<QWidget*>{view}, page);
    connect(view, &ConsoleView::typed, this, [this](const QByteArray& bytes) {
        // The echo is shown before the bytes are sent, so it stands ahead of the device's reply.
        // Answers to queries are not echoed.
        if (localEcho)
            show(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::int32_t(bytes.size()));
        emit sending(bytes);
    });
    connect(view, &ConsoleView::answered, this, &ConsolePage::sending);
    connect(view, &ConsoleView::backspaceSendsChanged, this, [this](bool bs) { backspaceBs = bs; });
    connect(view, &ConsoleView::fontPixelSizeChanged, this, [this](int size) { pixelSize = size; });
    pager.addTab(page, tr("Console"));
    pager.setCurrentWidget(page);
}

bool ConsolePage::isShown() const
{
    return view != nullptr;
}

ConsoleView* ConsolePage::consoleView() const
{
    return view;
}

bool ConsolePage::isOnTop() const
{
    return isShown() && pager.currentWidget() == page;
}

void ConsolePage::received(const ReceivedBlock& block)
{
    show(block.bytes, block.count);
}

void ConsolePage::show(const std::uint8_t* bytes, std::int32_t count)
{
    if (!isShown())
        return;
    if (holding)
        held.pushBytes(bytes, count, {});
    else
        view->receive(reinterpret_cast<const char*>(bytes), count);
}

void ConsolePage::setHolding(bool down)
{
    if (down == holding)
        return;
    // Recorded even with no page, so a page opened while Hold is down starts out holding.
    holding = down;
    if (down || !isShown())
        return;
    for (const HoldQueue::Entry& entry : held.take().entries)
        view->receive(entry.bytes.constData(), entry.bytes.size());
}

void ConsolePage::setBackspaceSendsBs(bool on)
{
    backspaceBs = on;
    if (isShown())
        view->setBackspaceSendsBs(on);
}

void ConsolePage::setFontPixelSize(int size)
{
    pixelSize = std::clamp(size, ConsoleView::kSmallestFontPixelSize, ConsoleView::kLargestFontPixelSize);
    if (isShown())
        view->setFontPixelSize(pixelSize);
}
