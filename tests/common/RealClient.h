// SPDX-License-Identifier: MIT
// A real client program of a share (socat, a Python script) and what it has written so far;
// killed when it goes. Started with posix_spawn rather than QProcess: a fork in a threaded test
// process is more than ThreadSanitizer can follow.
#ifndef REALCLIENT_H
#define REALCLIENT_H

#include "FileDescriptor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <sys/types.h>

class RealClient {
public:
    static constexpr char kRelay[] = R"(
import os, socket, sys, threading
kind, where, host = sys.argv[1], sys.argv[2], sys.argv[3]
if kind == 'unix':
    s = socket.socket(socket.AF_UNIX)
    s.connect(bytes.fromhex(where))
else:
    s = socket.create_connection((host, int(where)))
def up():
    while True:
        b = os.read(0, 65536)
        if not b:
            s.shutdown(socket.SHUT_WR)
            return
        s.sendall(b)
threading.Thread(target=up, daemon=True).start()
while True:
    b = s.recv(65536)
    if not b:
        break
    sys.stdout.buffer.write(b)
    sys.stdout.buffer.flush()
)";

    RealClient(const QString& program, const QStringList& arguments);
    static std::unique_ptr<RealClient> python(const char* script, const QStringList& arguments);
    ~RealClient();
    RealClient(const RealClient&) = delete;
    RealClient& operator=(const RealClient&) = delete;

    bool started() const { return pid > 0 || exitStatus >= 0; }
    // What it has written to standard output, and to standard error, so far.
    const QByteArray& received();
    const QByteArray& errors();
    void send(const QByteArray& bytes);
    void closeInput() { input.reset(); }
    void kill();
    bool isRunning();
    // Its exit status once it has ended by itself within the time, else -1.
    int waitForExit(std::chrono::milliseconds wait = std::chrono::seconds(30));

private:
    void readOutputs();

    FileDescriptor input;
    FileDescriptor output;
    FileDescriptor errorOutput;
    QByteArray outputSoFar;
    QByteArray errorsSoFar;
    pid_t pid = -1;
    int exitStatus = -1;
};

#endif
