// SPDX-License-Identifier: MIT
#include "FileSender.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace {

// Reads the file a piece at a time and hands out its bytes, with a single-shot timer between paced
// portions. take() notes the pause that its bytes call for; a later call starts the timer once
// buffered is zero, and resumed() then tells the caller to ask again. So take() has to be called
// again after the buffer has emptied, or a due pause would never start.
constexpr std::uint8_t kLineFeed = 0x0A;

} // namespace

FileSender::FileSender(QFile& file, std::chrono::milliseconds lineDelay, std::chrono::milliseconds charDelay)
    : file(file), lineDelay(lineDelay), charDelay(charDelay)
{
    pause.setSingleShot(true);
    pause.setTimerType(Qt::PreciseTimer);
    connect(&pause, &QTimer::timeout, this, &FileSender::resumed);
}

bool FileSender::fill()
{
    // Only a read that yields nothing sets atEnd, so after the last bytes one more take() has to
    // come here before done() can be true.
    if (pieceStart < pieceEnd || atEnd)
        return true;
    const qint64 got = file.read(reinterpret_cast<char*>(piece.data()), qint64(piece.size()));
    if (got < 0)
        return false;
    pieceStart = 0;
    pieceEnd = got;
    atEnd = got == 0;
    return true;
}

qint64 FileSender::take(std::uint8_t* into, qint64 room, std::uint32_t buffered)
{
    if (pause.isActive())
        return 0;
    if (pauseDue.count() != 0) {
        // The pause runs from the moment the device has the paced bytes, not from handing them out.
        if (buffered != 0)
            return 0;
        pause.start(pauseDue);
        pauseDue = std::chrono::milliseconds(0);
        return 0;
    }
    if (!fill())
        return -1;
    qint64 length = std::min(room, pieceEnd - pieceStart);
    if (charDelay.count() != 0)
        length = std::min<qint64>(length, 1);
    const std::uint8_t* from = piece.data() + pieceStart;
    // With 100 bytes to go and a line feed at offset 9, length becomes 10: the line feed is the
    // last byte out, so the line delay falls right behind it.
    if (lineDelay.count() != 0) {
        if (const void* lineEnd = std::memchr(from, kLineFeed, std::size_t(length)))
            length = static_cast<const std::uint8_t*>(lineEnd) - from + 1;
    }
    if (length <= 0)
        return 0;
    std::memcpy(into, from, std::size_t(length));
    pieceStart += length;
    handedOut += length;
    const bool endsLine = from[length - 1] == kLineFeed;
    pauseDue = charDelay + (endsLine ? lineDelay : std::chrono::milliseconds(0));
    return length;
}

bool FileSender::done(std::uint32_t buffered) const
{
    return atEnd && pieceStart == pieceEnd && sent(buffered) == handedOut;
}

qint64 FileSender::sent(std::uint32_t buffered) const
{
    // The file's bytes are the newest in the buffer while it is sent.
    return handedOut - std::min<qint64>(buffered, handedOut);
}
