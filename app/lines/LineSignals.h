// SPDX-License-Identifier: MIT
#ifndef LINESIGNALS_H
#define LINESIGNALS_H

#include "ZUkqio.h"

#include <QWidget>

#include <array>
#include <cstdint>

class LineIndicator;

// The four input lines, CTS and DSR above RI and CD, each a read-only check box named after its
// line. They show a line's state only while a look at the port found it; otherwise they are
// unchecked and greyed out, with a tool tip that says why.
class LineSignals : public QWidget {
    Q_OBJECT
public:
    explicit LineSignals(QWidget* parent = nullptr);

    // What a look at the port found: the lines when status is 0, else why there are none.
    void showLook(ZU_STATUS status, std::uint32_t lines);
    void showDisconnected();

private:
    void showUnknown(const QString& reason);

    std::array<LineIndicator*, 4> indicators_{};
    // Why the lines are unknown, empty while they show; so an unchanged state touches nothing.
    QString unknownReason_;
};

#endif
