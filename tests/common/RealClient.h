// SPDX-License-Identifier: MIT
// A real client program of a share (socat, a Python socket) and what it has written to standard
// output so far; killed when it goes.
#ifndef REALCLIENT_H
#define REALCLIENT_H

#include <QProcess>
#include <QStringList>
#include <memory>

class RealClient {
public:
    // Connects to argv[1] ("unix" or "tcp") at argv[2] (the path's bytes in hex, or the port on
    // argv[3], the host), copies standard input to the socket and the socket to standard output until
    // the socket ends.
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

    RealClient(const QString& program, const QStringList& arguments)
    {
        process.setProgram(program);
        process.setArguments(arguments);
        process.start();
    }
    static std::unique_ptr<RealClient> python(const char* script, const QStringList& arguments)
    {
        return std::make_unique<RealClient>(QStringLiteral("python3"),
                                            QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} +
                                                arguments);
    }
    ~RealClient()
    {
        process.kill();
        process.waitForFinished();
    }
    bool started() { return process.waitForStarted(); }
    const QByteArray& received()
    {
        output += process.readAllStandardOutput();
        return output;
    }
    void send(const QByteArray& bytes) { process.write(bytes); }
    void closeInput() { process.closeWriteChannel(); }

    QProcess process;

private:
    QByteArray output;
};

#endif
