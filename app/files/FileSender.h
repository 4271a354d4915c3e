// SPDX-License-Identifier: MIT
#ifndef FILESENDER_H
#define FILESENDER_H

#include "SendSource.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>

class QFile;

// Hands out a file's bytes in pieces as the transmit buffer makes room, never holding more than
// one buffer's worth of it, and paces them: after a line feed and after each byte it waits until
// the device has taken everything handed out, then for the delay.
class FileSender : public QObject, public SendSource {
    Q_OBJECT
public:
    static constexpr std::size_t kPieceSize = 4096;

    // file is open for reading and outlives the sender.
    FileSender(QFile& file, std::chrono::milliseconds lineDelay, std::chrono::milliseconds charDelay);

    // Copies into `into` the bytes that may go now, at most room of them; buffered is how many
    // bytes the transmit buffer still holds. Returns how many, or -1 when the file could not be
    // read (its error string says why).
    qint64 take(std::uint8_t* into, qint64 room, std::uint32_t buffered) override;
    // The device has taken every byte of the file.
    bool done(std::uint32_t buffered) const override;
    // Bytes of the file that the device has taken.
    qint64 sent(std::uint32_t buffered) const;

signals:
    // A pause is over: take() has bytes again.
    void resumed();

private:
    bool fill();

    QFile& file;
    const std::chrono::milliseconds lineDelay;
    const std::chrono::milliseconds charDelay;
    std::array<std::uint8_t, kPieceSize> piece{};
    qint64 pieceStart = 0;
    qint64 pieceEnd = 0;
    bool atEnd = false;
    qint64 handedOut = 0;
    // The delay still to come once the device has taken everything handed out; zero for none.
    std::chrono::milliseconds pauseDue{0};
    QTimer pause;
};

#endif
