// SPDX-License-Identifier: MIT
#include "BoardProbe.h"

#include "Formquarn.h"

#include <QDeadlineTimer>
#include <QThread>
#include <chrono>

namespace {

// Opens the simulated board's first and fourth channels on the form's own channel objects and
// reads back, through the firmware's status command, what was last set. The command travels over
// the terminal channel, so openTerminal() has to succeed before status(). The destructor closes
// both channels through the form, which must therefore outlive the probe.
constexpr std::uint32_t kTerminalEntry = 0;
constexpr std::uint32_t kControlEntry = 3;
constexpr std::uint8_t kControlMask = 0x07;
constexpr std::uint8_t kAsyncBitBang = 1;
constexpr std::chrono::milliseconds kAnswerWait{2000};

} // namespace

BoardProbe::~BoardProbe()
{
    closeAll();
}

bool BoardProbe::openTerminal()
{
    form.uartTerminal.EnumerateDevices();
    return form.uartTerminal.OpenDevice(kTerminalEntry) == 0;
}

bool BoardProbe::openControl()
{
    form.uartBoard.EnumerateDevices();
    // The bit mode is set only if the open succeeded; if setting it fails, the channel stays open
    // until closeAll().
    return form.uartBoard.OpenDevice(kControlEntry) == 0 &&
           form.uartBoard.SetBitMode(kControlMask, kAsyncBitBang) == 0;
}

void BoardProbe::closeAll()
{
    form.uartTerminal.CloseDevice();
    form.uartBoard.CloseDevice();
}

QMap<QString, QString> BoardProbe::status()
{
    static constexpr char kCommand[] = "status\r";
    std::uint32_t written = 0;
    // One less than sizeof leaves the closing NUL of the literal unsent.
    form.uartTerminal.Write(kCommand, sizeof kCommand - 1, written);
    // Other lines (a board announcing a reset) may come first; only the status line counts.
    QByteArray received;
    const QDeadlineTimer deadline(kAnswerWait);
    while (!deadline.hasExpired()) {
        char buffer[256];
        std::uint32_t count = 0;
        if (form.uartTerminal.Read(buffer, sizeof buffer, count) != 0)
            break;
        received.append(buffer, static_cast<int>(count));
        const int start = received.indexOf("baud=");
        // Waits for the line end after baud=, so a line split between two reads is not parsed
        // half.
        const int end = start < 0 ? -1 : received.indexOf("\r\n", start);
        if (end >= 0) {
            QMap<QString, QString> fields;
            const QString line = QString::fromLatin1(received.mid(start, end - start));
            // The input lines the board drives are no setting of the channel.
            const QStringList inputLines = {QStringLiteral("cts"), QStringLiteral("dsr"),
                                            QStringLiteral("ri"), QStringLiteral("cd")};
            for (const QString& pair : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString name = pair.section(QLatin1Char('='), 0, 0);
                if (!inputLines.contains(name))
                    fields.insert(name, pair.section(QLatin1Char('='), 1));
            }
            return fields;
        }
        // Pauses only when nothing came, so a waiting answer is read without delay.
        if (count == 0)
            QThread::msleep(1);
    }
    return {};
}
