// SPDX-License-Identifier: MIT
#include "BenchPayloads.h"

#include <QRandomGenerator>
#include <algorithm>
#include <sys/resource.h>

namespace {

// Builds the byte patterns that the receive benchmarks send repeatedly, and reads their arguments
// and memory use. The text and log builders append whole lines until the requested size is
// reached, so they may run over it; the other two stop exactly there. The patterns depend on the
// size alone, which keeps runs comparable.
constexpr int kLineLength = 78;
// A fixed seed gives the same "random" bytes on every run.
constexpr quint32 kRandomSeed = 7487;

QByteArray textLines(int size)
{
    QByteArray line;
    // Stays within 0x20 to 0x7E: i = 13 gives 91, '{', and i = 14 gives 98 % 95 = 3, '#'.
    for (int i = 0; i < kLineLength; ++i)
        line += char(0x20 + (i * 7) % 95);
    line += "\r\n";
    QByteArray pattern;
    // Whole lines only: a size of 100 gives two lines, 160 bytes.
    while (pattern.size() < size)
        pattern += line;
    return pattern;
}

QByteArray longRun(int size)
{
    QByteArray pattern;
    for (int i = 0; i < size; ++i)
        pattern += char('!' + i % 94);
    return pattern;
}

// As microcontroller logging libraries print them: the level's colour, a time stamp, a tag and a
// message, the colour reset before the line end.
QByteArray colouredLogLines(int size)
{
    static const char* const levels[] = {"\x1b[0;32mI", "\x1b[0;33mW", "\x1b[0;31mE"};
    QByteArray pattern;
    for (int i = 0; pattern.size() < size; ++i) {
        pattern += levels[i % 3];
        pattern +=
            " (" + QByteArray::number(i * 17) + ") wifi: station connected, channel 6, rssi -42\x1b[0m\r\n";
    }
    return pattern;
}

QByteArray randomBytes(int size)
{
    QByteArray pattern(size, 0);
    QRandomGenerator generator(kRandomSeed);
    for (char& byte : pattern)
        byte = char(generator.bounded(256));
    return pattern;
}

} // namespace

std::vector<Payload> benchPayloads(int patternSize)
{
    return {{"text lines (78 printable + CR LF)", textLines(patternSize)},
            {"one long run without line ends", longRun(patternSize)},
            {"uniformly random bytes", randomBytes(patternSize)},
            {"coloured log lines, ANSI Colours off", colouredLogLines(patternSize)},
            {"coloured log lines, ANSI Colours on", colouredLogLines(patternSize), true}};
}

qint64 payloadBytes(int argc, char* argv[], qint64 defaultMegabytes)
{
    // Text that is not a number parses as 0 and is raised to 1 megabyte.
    const qint64 megabytes = argc > 1 ? std::max(1LL, QByteArray(argv[1]).toLongLong()) : defaultMegabytes;
    return megabytes * 1024 * 1024;
}

bool hasSwitch(int argc, char* argv[], const char* word)
{
    // Starts at 2 because the first argument is the megabyte count.
    for (int i = 2; i < argc; ++i) {
        if (qstrcmp(argv[i], word) == 0)
            return true;
    }
    return false;
}

long peakResidentKilobytes()
{
    // Linux gives ru_maxrss in kilobytes, so it needs no conversion.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
