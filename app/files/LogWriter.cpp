// SPDX-License-Identifier: MIT
#include "LogWriter.h"

#include "ReceivedText.h"

#include <QDateTime>
#include <QFile>

LogWriter::LogWriter(QFile& file) : file(file) {}

QByteArray LogWriter::stamp(std::chrono::system_clock::time_point time)
{
    const qint64 milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        .toUtf8();
}

bool LogWriter::write(const std::uint8_t* bytes, std::int32_t count, bool useCrLf,
                      std::chrono::system_clock::time_point readAt)
{
    pending.clear();
    // Every line that starts in this block starts at its read time: made once, when first needed.
    QByteArray lineStart;
    ReceivedText::Split(bytes, count, useCrLf, false, [&](const ReceivedText::Run& run) {
        if (!lineOpen) {
            if (lineStart.isEmpty())
                lineStart = stamp(readAt) + ' ';
            pending += lineStart;
            lineOpen = true;
        }
        pending += run.text.toUtf8();
        if (run.endsLine) {
            pending += '\n';
            lineOpen = false;
        }
    });
    return put();
}

bool LogWriter::finish()
{
    pending.clear();
    if (lineOpen)
        pending += '\n';
    lineOpen = false;
    return put();
}

bool LogWriter::put()
{
    return pending.isEmpty() || file.write(pending) == pending.size();
}
