// SPDX-License-Identifier: MIT
#ifndef FILESTREAMS_H
#define FILESTREAMS_H

#include "FileProtocol.h"
#include "ReceiveTap.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class FileSender;
class LogWriter;
class ModemFileSink;
class ModemFileSource;
class ModemTransfer;
class QFile;
class ReceiveCapture;
class ReceiveRoute;
class SendPath;

enum class FileKind { Send, Receive, Log };

// The three file streams, each a file of its own that its owner keeps (the window's sendFile,
// receiveFile and logFile): their open and close, their failures and the status bar's text. While
// data moves through them (the File page), received bytes are captured raw, the text view's lines
// logged with their stamps, and a sent file goes to the device through the send path. With a
// protocol, Send and Receive run a transfer that owns the connection while it lasts; a YMODEM
// receive writes into a folder and has no file of the window's.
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

    // All six outlive the streams; useCrLf is read at each block.
    FileStreams(std::unique_ptr<QFile>& sendFile, std::unique_ptr<QFile>& receiveFile,
                std::unique_ptr<QFile>& logFile, SendPath& sendPath, ReceiveRoute& route,
                const int& useCrLf);
    ~FileStreams() override;

    bool isOpen(FileKind kind) const { return file(kind) != nullptr || folderKind == kind; }
    bool anyOpen() const { return sendFile || receiveFile || logFile || folderKind; }
    // A protocol transfer is open.
    bool isTransferring() const { return transfer != nullptr; }
    // Whether a Receive by this protocol asks for a folder rather than a file.
    static bool receivesIntoFolder(FileProtocol protocol) { return protocol == FileProtocol::Ymodem; }
    // Opens the file (or the folder) at path for Send and Receive to move by protocol, or throws
    // with the message the user is shown.
    void open(FileKind kind, const QString& path, FileProtocol protocol = FileProtocol::Raw);
    // A file to send belongs to the connection it was chosen for (whenChosen: the one that served
    // as its dialog opened; now: the one serving as it closed; none: nothing served): throws with
    // the message the user is shown when that is none, or is gone, so the file never waits for
    // whatever device connects next.
    static void checkSendTarget(const QString& path, std::optional<std::uint64_t> whenChosen,
                                std::optional<std::uint64_t> now);
    // Right after the file opened.
    void begin(FileKind kind, const Movement& movement);
    void close(FileKind kind);
    // The connection is about to close: a transfer still running tells the far end first.
    void cancelTransfer();
    // The connection a file is sent on ends before all of it went: says so, with how much went.
    void cutSend(bool deviceLost);

    void received(const ReceivedBlock& block) override;
    // While on, the log leaves escape sequences out, as the text view does with its colours on;
    // either way a sequence still waiting for its end is written first, and the next starts anew.
    void restartLogEscapes(bool takeOut);

    Status status() const;
    // How much of the sent file the device has taken, or of a file received by YMODEM, in
    // percent; none while no file is sent and no size is known.
    std::optional<int> progress() const;

signals:
    // The stream has to stop as "Stop" stops it: its file failed, or all of a sent file went out,
    // or a transfer ended.
    void stopNeeded(FileKind kind);
    // A line for the views: a transfer began or ended.
    void notice(const QString& line);

private:
    std::unique_ptr<QFile>& file(FileKind kind) const;
    void failed(FileKind kind, const QString& verb);
    void reportFailure(const QFile& failedFile, const QString& verb);
    // In the application's error box.
    void showLater(const QString& message);
    // Bytes of the sent file that the device has taken.
    qint64 sent() const;
    void beginTransfer(FileKind kind);
    // The notice line of how the transfer ended, once.
    void tellEnd();
    void endTransfer();
    QString noticeLine(const QString& text) const;

    std::unique_ptr<QFile>& sendFile;
    std::unique_ptr<QFile>& receiveFile;
    std::unique_ptr<QFile>& logFile;
    SendPath& sendPath;
    ReceiveRoute& route;
    const int& useCrLf;
    bool logEscapesOut = false;
    // What moves data through the open stream while the File page is on; each refers to its file.
    std::unique_ptr<ReceiveCapture> receiveCapture;
    std::unique_ptr<LogWriter> logWriter;
    std::unique_ptr<FileSender> fileSender;
    // The protocol the open Send or Receive moves by; the folder a YMODEM batch goes to.
    FileProtocol protocol = FileProtocol::Raw;
    std::optional<FileKind> folderKind;
    QString folder;
    std::unique_ptr<ModemFileSource> modemSource;
    std::unique_ptr<ModemFileSink> modemSink;
    std::unique_ptr<ModemTransfer> transfer;
    bool endTold = false;
};

#endif
