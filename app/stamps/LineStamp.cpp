// SPDX-License-Identifier: MIT
#include "LineStamp.h"

#include <QDateTime>

namespace {

// Builds the time stamp in a fixed buffer and rewrites only what changed since the last call: the
// clock part when the second differs, the last three digits when the millisecond does. The two
// remembered times say what the buffer holds, so buffer and times must change together. This
// helper takes values from 0 to 99.
void putTwoDigits(QChar* at, int value)
{
    at[0] = QChar(u'0' + value / 10);
    at[1] = QChar(u'0' + value % 10);
}

} // namespace

QStringView LineStamp::textFor(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const std::int64_t ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    const std::int64_t wholeSecond = floor<seconds>(time).time_since_epoch().count();
    if (wholeSecond != second) {
        // Local time asks the time zone rules, which costs far more than a line.
        const QTime local = QDateTime::fromSecsSinceEpoch(wholeSecond).time();
        putTwoDigits(&text[0], local.hour());
        text[2] = u':';
        putTwoDigits(&text[3], local.minute());
        text[5] = u':';
        putTwoDigits(&text[6], local.second());
        text[8] = u'.';
        text[12] = u' ';
        second = wholeSecond;
        millisecond = INT64_MIN;
    }
    if (ms != millisecond) {
        // With ms 5042 and wholeSecond 5 the fraction is 42, written as "0" and then "42".
        const int fraction = int(ms - wholeSecond * 1000);
        text[9] = QChar(u'0' + fraction / 100);
        putTwoDigits(&text[10], fraction % 100);
        millisecond = ms;
    }
    return QStringView(text.data(), kLength);
}
