// SPDX-License-Identifier: MIT
#ifndef RECEIVEDTEXT_H
#define RECEIVEDTEXT_H

#include <QStringView>
#include <cstdint>
#include <functional>

// How received bytes read as text: the text view's line breaks, caret forms and high bytes, and
// the hex view's entries. The views and the session log share it, so a log line is a text line.
namespace ReceivedText {

// Bytes up to the next line end, or the rest of a block: their texts without the line end, their
// hex entries with it.
struct Run {
    QStringView text;
    QStringView hex;
    bool endsLine = false;
    // The bytes themselves.
    const std::uint8_t* bytes = nullptr;
    int count = 0;
};

// A line feed always; a carriage return while the far end's line ends are not CR LF.
bool EndsLine(std::uint8_t byte, bool useCrLf);
// The text view's text of a byte; empty for CR and LF.
QStringView Text(std::uint8_t byte);
// Two lower-case hex digits and a space.
QStringView Hex(std::uint8_t byte);

// Cuts bytes into runs, first to last; every byte belongs to exactly one run, so no run is empty
// of bytes. The views are valid during the call only.
void Split(const std::uint8_t* bytes, int count, bool useCrLf, const std::function<void(const Run&)>& take);

} // namespace ReceivedText

#endif
