// SPDX-License-Identifier: MIT
#include "LogWriter.h"

#include "ReceivedText.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The text view's text of every byte in UTF-8, made once from the shared texts, so a block is
// logged without a detour through UTF-16.
// A byte's text is at most three UTF-8 units; each is padded to this many, so it is copied whole.
constexpr std::size_t kUnitsPerByte = 4;

struct Utf8Texts {
    std::array<std::array<char, kUnitsPerByte>, 256> text{};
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
    pending.resize(0);
    this->useCrLf = useCrLf;
    setLineStart(readAt);
    if (escapes)
        escapes->write(bytes, std::max(0, count), *this);
    else
        shown(bytes, count);
    return put();
}

void LogWriter::setLineStart(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const std::int64_t second = floor<seconds>(time).time_since_epoch().count();
    if (lineStart.isEmpty() || second != lineStartSecond) {
        // Local time asks the time zone rules, which costs more than a block's bytes; within a
        // second only the milliseconds change.
        lineStart = stamp(time) + ' ';
        lineStartSecond = second;
        return;
    }
    const auto millisecond = int(floor<milliseconds>(time).time_since_epoch().count() - second * 1000);
    char* digits = lineStart.data() + lineStart.size() - 4;
    digits[0] = char('0' + millisecond / 100);
    digits[1] = char('0' + millisecond / 10 % 10);
    digits[2] = char('0' + millisecond % 10);
}

bool LogWriter::takeOutEscapes(bool on)
{
    pending.resize(0);
    flushEscapes();
    escapes.reset();
    if (on)
        escapes.emplace();
    return put();
}

void LogWriter::flushEscapes()
{
    if (escapes && escapes->isHolding())
        escapes->flush(*this);
}

void LogWriter::shown(const std::uint8_t* bytes, int count)
{
    const Utf8Texts& texts = utf8Texts();
    // Room for the most a byte can take: a line's start and all units of its text. Writing through
    // a pointer keeps the loop to a few instructions a byte; pending keeps its capacity.
    const qsizetype start = pending.size();
    pending.resize(start + qsizetype(std::max(0, count)) * (lineStart.size() + kUnitsPerByte));
    char* to = pending.data() + start;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t byte = bytes[i];
        if (!lineOpen) {
            std::memcpy(to, lineStart.constData(), std::size_t(lineStart.size()));
            to += lineStart.size();
            lineOpen = true;
        }
        if (ReceivedText::EndsLine(byte, useCrLf)) {
            *to++ = '\n';
            lineOpen = false;
            continue;
        }
        std::memcpy(to, texts.text[byte].data(), kUnitsPerByte);
        to += texts.length[byte];
    }
    pending.resize(to - pending.constData());
}

bool LogWriter::finish()
{
    pending.resize(0);
    flushEscapes();
    if (lineOpen)
        pending += '\n';
    lineOpen = false;
    return put();
}

bool LogWriter::put()
{
    return pending.isEmpty() || file.write(pending) == pending.size();
}
