// SPDX-License-Identifier: MIT
// The payloads that the receive benchmarks feed, and the arguments they share.
#ifndef BENCHPAYLOADS_H
#define BENCHPAYLOADS_H

#include <QByteArray>
#include <vector>

struct Payload {
    const char* name;
    QByteArray pattern;
    bool ansiColours = false; // fed with "ANSI Colours" on
};

// Text lines (78 printable + CR LF), one long run without line ends, uniformly random bytes, and
// coloured log lines with "ANSI Colours" off and on; each pattern patternSize bytes long or a line
// longer, to be sent over and over.
std::vector<Payload> benchPayloads(int patternSize);

// Bytes per payload: the megabytes of the first argument, else defaultMegabytes. The window never
// sees the argument: a lone argument is a settings file to the window.
qint64 payloadBytes(int argc, char* argv[], qint64 defaultMegabytes);

// Whether a later argument is word: a benchmark's own switch, such as "hold".
bool hasSwitch(int argc, char* argv[], const char* word);

long peakResidentKilobytes();

#endif
