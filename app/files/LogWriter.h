// SPDX-License-Identifier: MIT
#ifndef LOGWRITER_H
#define LOGWRITER_H

#include <QByteArray>
#include <chrono>
#include <cstdint>

class QFile;

// Writes the session log: one line for each line of the text view, with the same line breaks,
// caret forms and high bytes, each starting with the local date and time of its first byte and a
// space. UTF-8, LF line ends.
class LogWriter {
public:
    // file is open for writing and outlives the writer.
    explicit LogWriter(QFile& file);

    // The bytes of one read, as the text view would show them. False when the file took not all
    // of them; its error string says why.
    bool write(const std::uint8_t* bytes, std::int32_t count, bool useCrLf,
               std::chrono::system_clock::time_point readAt);
    // Ends a line still open, so the log ends with a whole line.
    bool finish();

    // "YYYY-MM-DD HH:MM:SS.mmm" in local time.
    static QByteArray stamp(std::chrono::system_clock::time_point time);

private:
    bool put();

    QFile& file;
    bool lineOpen = false;
    // Reused for each block: one write per block.
    QByteArray pending;
};

#endif
