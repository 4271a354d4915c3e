// SPDX-License-Identifier: MIT
#ifndef STATUSPANEL_H
#define STATUSPANEL_H

#include <QLabel>

// A panel of the status bar, which may show a device's name or a file's: plain text, as wide as its
// text up to a limit and elided in the middle past it, or when the bar is short of room, with the
// whole text in its tool tip. No text widens the window: the panel asks for no more than an
// ellipsis' room.
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    StatusPanel(const QString& text, QWidget* parent);

    // Refreshes come on every timer tick: only a changed text relayouts and repaints.
    void showText(const QString& text);
    // What the panel draws at its present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

#endif
