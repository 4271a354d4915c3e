// SPDX-License-Identifier: MIT
#include "StatusPanel.h"

#include <QPainter>
#include <QStyle>
#include <QTextDocument>

namespace {

// About a tty path and a serial number, or a short file path, before the middle gives way.
constexpr int kWidestInCharacters = 48;

const QString kEllipsis = QStringLiteral("\u2026");

} // namespace

StatusPanel::StatusPanel(Role role, const QString& text, QWidget* parent) : QLabel(text, parent), role_(role)
{
    setTextFormat(Qt::PlainText);
}

void StatusPanel::showText(const QString& text)
{
    if (text == this->text())
        return;
    setText(text);
    // A tool tip reads markup in any text that looks like it; this one is always characters.
    setToolTip(Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap));
}

QString StatusPanel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize StatusPanel::sizeHint() const
{
    const QSize whole = QLabel::sizeHint();
    if (role_ == Role::Caption)
        return whole;
    const QMargins margins = contentsMargins();
    const int widest =
        fontMetrics().averageCharWidth() * kWidestInCharacters + margins.left() + margins.right();
    return {std::min(whole.width(), widest), whole.height()};
}

QSize StatusPanel::minimumSizeHint() const
{
    if (role_ == Role::Caption)
        return QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(kEllipsis) + margins.left() + margins.right(),
            QLabel::minimumSizeHint().height()};
}

void StatusPanel::paintEvent(QPaintEvent* event)
{
    // The frame and the style sheet's border as a label draws them, the text elided.
    QFrame::paintEvent(event);
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}
