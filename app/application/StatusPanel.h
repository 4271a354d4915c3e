// SPDX-License-Identifier: MIT
#ifndef STATUSPANEL_H
#define STATUSPANEL_H

#include <QLabel>

// A panel of the status bar: plain text with its whole text in its tool tip. A value panel may show
// a device's name or a file's: as wide as its text up to a limit and elided in the middle past it,
// or when the bar is short of room; no text widens the window, as it asks for no more than an
// ellipsis' room. A caption panel is our own short text and keeps its room, so the values give way.
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    enum class Role { Caption, Value };

    StatusPanel(Role role, const QString& text, QWidget* parent);

    // Refreshes come on every timer tick: only a changed text relayouts and repaints.
    void showText(const QString& text);
    // What the panel draws at its present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Role role_;
};

#endif
