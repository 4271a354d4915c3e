// SPDX-License-Identifier: MIT
#ifndef LOGWRITER_H
#define LOGWRITER_H

#include "AnsiFilter.h"

#include <QByteArray>
#include <chrono>
#include <cstdint>
#include <optional>

class QFile;

// Writes the session log: one line for each line of the text view, with the same line breaks,
// caret forms and high bytes, each starting with the local date and time of its first byte and a
// space. UTF-8, LF line ends.
class LogWriter : private AnsiFilter::Sink {
public:
    // file is open for writing and outlives the writer.
    explicit LogWriter(QFile& file);

    // The bytes of one read. False when the file took not all of them; its error string says why.
    bool write(const std::uint8_t* bytes, std::int32_t count, bool useCrLf,
               std::chrono::system_clock::time_point readAt);
    // While on, escape sequences are left out, as the text view does with its colours on. Either
    // way a sequence still waiting for its end is written first, as it came.
    bool takeOutEscapes(bool on);
    // Ends a line still open, so the log ends with a whole line.
    bool finish();

    // "YYYY-MM-DD HH:MM:SS.mmm" in local time.
    static QByteArray stamp(std::chrono::system_clock::time_point time);

private:
    void shown(const std::uint8_t* bytes, int count) override;
    void styled(const TextStyle&) override {}
    void setLineStart(std::chrono::system_clock::time_point time);
    // Writes what waits in escapes into pending.
    void flushEscapes();
    bool put();

    QFile& file;
    std::optional<AnsiFilter> escapes;
    // Of the block being written.
    bool useCrLf = false;
    // The stamp and blank that start a line in the block being written.
    QByteArray lineStart;
    std::int64_t lineStartSecond = 0;
    bool lineOpen = false;
    // Reused for each block: one write per block.
    QByteArray pending;
};

#endif
