// SPDX-License-Identifier: MIT
#include "LineSignals.h"

#include "LineIndicator.h"

#include <QGridLayout>

namespace {

// Turns a status and a bit mask into four check boxes, or into one greyed-out state with a reason.
// The order of kLines fixes each box's bit, name and grid cell, so one index serves them all. A
// failed look and a missing connection both end in showUnknown(), which compares the reason with
// unknownReason_ and returns early when it is already shown.
struct Line {
    std::uint32_t bit;
    const char* name;
    const char* meaning;
};
constexpr std::array<Line, 4> kLines = {{{ZU_MODEM_CTS, "CTS", "Clear To Send"},
                                         {ZU_MODEM_DSR, "DSR", "Data Set Ready"},
                                         {ZU_MODEM_RI, "RI", "Ring Indicator"},
                                         {ZU_MODEM_CD, "CD", "Carrier Detect"}}};
constexpr int kColumns = 2;

QString notConnected()
{
    return QStringLiteral("Not connected: the lines show while a device is connected");
}

QString reasonFor(ZU_STATUS status)
{
    return status == ZU_NOT_SUPPORTED ? QStringLiteral("This port cannot report its lines")
                                      : QStringLiteral("The port did not report its lines");
}

} // namespace

LineSignals::LineSignals(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        const QString name = QString::fromLatin1(kLines[i].name);
        indicators_[i] = new LineIndicator(name, this);
        indicators_[i]->setObjectName(QStringLiteral("indicator") + name);
        indicators_[i]->setAccessibleName(name);
        // Row i / 2, column i % 2: RI, at index 2, lands in row 1, column 0, below CTS.
        grid->addWidget(indicators_[i], int(i) / kColumns, int(i) % kColumns);
    }
    // unknownReason_ is still empty here, so the reason differs from it and the new boxes get
    // their greyed-out look.
    showDisconnected();
}

void LineSignals::showLook(ZU_STATUS status, std::uint32_t lines)
{
    if (status != ZU_OK) {
        showUnknown(reasonFor(status));
        return;
    }
    // Without this, a later failure with the same reason as the last one would return early and
    // leave stale states showing.
    unknownReason_.clear();
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        indicators_[i]->setShown((lines & kLines[i].bit) != 0);
        indicators_[i]->setEnabled(true);
        indicators_[i]->setToolTip(QString::fromLatin1(kLines[i].meaning));
    }
}

void LineSignals::showDisconnected()
{
    showUnknown(notConnected());
}

void LineSignals::showUnknown(const QString& reason)
{
    if (reason == unknownReason_)
        return;
    unknownReason_ = reason;
    for (LineIndicator* indicator : indicators_) {
        indicator->setShown(false);
        indicator->setEnabled(false);
        indicator->setToolTip(reason);
    }
}
