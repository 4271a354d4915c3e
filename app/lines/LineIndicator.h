// SPDX-License-Identifier: MIT
#ifndef LINEINDICATOR_H
#define LINEINDICATOR_H

#include <QCheckBox>

// A check box that only shows: the program sets it, while clicks and the toggle action of
// assistive technology leave it as it is. Assistive technology reads its text as its name and
// its checked state as the state it shows.
class LineIndicator : public QCheckBox {
    Q_OBJECT
public:
    explicit LineIndicator(const QString& text, QWidget* parent = nullptr);

    void setShown(bool on);

protected:
    bool hitButton(const QPoint& position) const override;

private:
    bool shown_ = false;
};

#endif
