// SPDX-License-Identifier: MIT
#include "LineIndicator.h"

LineIndicator::LineIndicator(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    // Nothing to do with it from the keyboard; the terminal view keeps the focus.
    setFocusPolicy(Qt::NoFocus);
    // Assistive technology toggles through setChecked, which no override sees: put it back.
    connect(this, &QCheckBox::toggled, this, [this](bool checked) {
        if (checked != shown_)
            setChecked(shown_);
    });
}

void LineIndicator::setShown(bool on)
{
    shown_ = on;
    setChecked(on);
}

// No press is taken, so the box never looks pushed either.
bool LineIndicator::hitButton(const QPoint& /*position*/) const
{
    return false;
}
