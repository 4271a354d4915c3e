// SPDX-License-Identifier: MIT
#ifndef CONSOLEPAGE_H
#define CONSOLEPAGE_H

#include "HoldQueue.h"
#include "ReceiveTap.h"

#include <QList>
#include <QObject>
#include <QPointer>

class ConsoleView;
class QTabWidget;

// The "Console Page" feature: the page in the client tab pager while it is on, the view on it,
// every received block into that view (held back while "Hold" is down, as the other views are),
// and the view's bytes for the device. The page and its scrollback exist only while it is on;
// its choices ("Backspace Sends ^H", the font size) last.
class ConsolePage : public QObject, public ReceiveTap {
    Q_OBJECT
public:
    // useCrLf and localEcho are read at each key; the pager, the views on its other pages and both
    // outlive the page. Those views are kept at the console's size while it is on top.
    ConsolePage(QTabWidget& pager, QList<QWidget*> otherViews, const int& useCrLf, const int& localEcho);
    ~ConsolePage() override;

    // On adds the page after the others and brings it on top; off takes it away.
    void setShown(bool on);
    bool isShown() const;
    bool isOnTop() const;
    // Only while shown.
    ConsoleView* consoleView() const;

    void received(const ReceivedBlock& block) override;
    // Releasing shows what waited.
    void setHolding(bool down);

    bool backspaceSendsBs() const { return backspaceBs; }
    void setBackspaceSendsBs(bool on);
    int fontPixelSize() const { return pixelSize; }
    void setFontPixelSize(int size);

signals:
    // Keys, pastes and answers, in the order they were made.
    void sending(const QByteArray& bytes);

private:
    void show(const std::uint8_t* bytes, std::int32_t count);

    QTabWidget& pager;
    const QList<QWidget*> otherViews;
    const int& useCrLf;
    const int& localEcho;
    QPointer<QWidget> page;
    QPointer<ConsoleView> view;
    bool holding = false;
    HoldQueue held;
    bool backspaceBs = false;
    int pixelSize;
};

#endif
