// SPDX-License-Identifier: MIT
#include "LogWriter.h"

#include "ReceivedText.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <array>

namespace {

// The text view's text of every byte in UTF-8, made once from the shared texts, so a block is
// logged without a detour through UTF-16.
struct Utf8Texts {
    std::array<std::array<char, 4>, 256> text{};
    std::array<std::uint8_t, 256> length{};

    Utf8Texts()
    {
        for (int byte = 0; byte < 256; ++byte) {
            const QByteArray utf8 = ReceivedText::Text(static_cast<std::uint8_t>(byte)).toUtf8();
            std::copy(utf8.cbegin(), utf8.cend(), text[byte].begin());
            length[byte] = static_cast<std::uint8_t>(utf8.size());
        }
    }
};

const Utf8Texts& utf8Texts()
{
    static const Utf8Texts texts;
    return texts;
}

} // namespace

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
    const Utf8Texts& texts = utf8Texts();
    pending.clear();
    pending.reserve(4 * std::max(0, count) + 64);
    // Every line that starts in this block starts at its read time: made once, when first needed.
    QByteArray lineStart;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t byte = bytes[i];
        if (!lineOpen) {
            if (lineStart.isEmpty())
                lineStart = stamp(readAt) + ' ';
            pending += lineStart;
            lineOpen = true;
        }
        if (ReceivedText::EndsLine(byte, useCrLf)) {
            pending += '\n';
            lineOpen = false;
            continue;
        }
        pending.append(texts.text[byte].data(), texts.length[byte]);
    }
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
