// SPDX-License-Identifier: MIT
#ifndef FILESTREAMS_H
#define FILESTREAMS_H

#include "ReceiveTap.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class FileSender;
class LogWriter;
class QFile;
class ReceiveCapture;
class SendPath;

enum class FileKind { Send, Receive, Log };

// The three file streams, each a file of its own that its owner keeps (the window's sendFile,
// receiveFile and logFile): their open and close, their failures and the status bar's text. While
// data moves through them (the File page), received bytes are captured raw, the text view's lines
// logged with their stamps, and a sent file goes to the device through the send path.
class FileStreams : public QObject, public ReceiveTap {
    Q_OBJECT
public:
    // What a stream does with its file once it is open.
    struct Movement {
        // Off, a stream only opens and closes its file.
        bool on = false;
        std::chrono::milliseconds lineDelay{0};
        std::chrono::milliseconds charDelay{0};
    };
    // What the status bar's file panels show.
    struct Status {
        QString state;
        QString fileName;
    };

    // All five outlive the streams; useCrLf is read at each block.
    FileStreams(std::unique_ptr<QFile>& sendFile, std::unique_ptr<QFile>& receiveFile,
                std::unique_ptr<QFile>& logFile, SendPath& sendPath, const int& useCrLf);
    ~FileStreams() override;

    bool isOpen(FileKind kind) const { return file(kind) != nullptr; }
    bool anyOpen() const { return sendFile || receiveFile || logFile; }
    // Opens the file at path, or throws with the message the user is shown.
    void open(FileKind kind, const QString& path);
    // A file to send belongs to the connection it was chosen for (whenChosen: the one that served
    // as its dialog opened; now: the one serving as it closed; none: nothing served): throws with
    // the message the user is shown when that is none, or is gone, so the file never waits for
    // whatever device connects next.
    static void checkSendTarget(const QString& path, std::optional<std::uint64_t> whenChosen,
                                std::optional<std::uint64_t> now);
    // Right after the file opened.
    void begin(FileKind kind, const Movement& movement);
    void close(FileKind kind);

    void received(const ReceivedBlock& block) override;
    // While on, the log leaves escape sequences out, as the text view does with its colours on;
    // either way a sequence still waiting for its end is written first, and the next starts anew.
    void restartLogEscapes(bool takeOut);

    Status status() const;
    // How much of the sent file the device has taken, in percent; none while no file is sent.
    std::optional<int> sendProgress() const;

signals:
    // The stream has to stop as "Stop" stops it: its file failed, or all of a sent file went out.
    void stopNeeded(FileKind kind);

private:
    std::unique_ptr<QFile>& file(FileKind kind) const;
    void failed(FileKind kind, const QString& verb);
    void reportFailure(const QFile& failedFile, const QString& verb);
    // Bytes of the sent file that the device has taken.
    qint64 sent() const;

    std::unique_ptr<QFile>& sendFile;
    std::unique_ptr<QFile>& receiveFile;
    std::unique_ptr<QFile>& logFile;
    SendPath& sendPath;
    const int& useCrLf;
    bool logEscapesOut = false;
    // What moves data through the open stream while the File page is on; each refers to its file.
    std::unique_ptr<ReceiveCapture> receiveCapture;
    std::unique_ptr<LogWriter> logWriter;
    std::unique_ptr<FileSender> fileSender;
};

#endif
