// SPDX-License-Identifier: MIT
#include "RealClient.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs a client program with its standard streams on three pipes. Its output is collected only
// when a caller asks: received(), errors() and waitForExit() drain both output pipes into buffers
// that keep growing. The process is reaped in isRunning() or kill(), which set pid to -1, so that
// a later call neither signals nor waits for that id.
extern char** environ;

namespace {

// A pipe's two ends, closed on exec; false when the system has no pipe to give.
bool makePipe(FileDescriptor& readEnd, FileDescriptor& writeEnd)
{
    int ends[2];
    // The flag is set as the pipe is made, so a process spawned by another thread in between
    // cannot inherit an end and hold the pipe open.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
    return true;
}

void drain(const FileDescriptor& from, QByteArray& into)
{
    char chunk[65536];
    ssize_t got = 0;
    // Stops when the pipe is empty, at its end or on an error. This needs a non-blocking
    // descriptor: a blocking read would wait here once the pipe ran dry.
    while (from && (got = ::read(from.get(), chunk, sizeof chunk)) > 0)
        into.append(chunk, got);
}

} // namespace

RealClient::RealClient(const QString& program, const QStringList& arguments)
{
    FileDescriptor childInput;
    FileDescriptor childOutput;
    FileDescriptor childErrors;
    // The ends swap roles: the child reads its input pipe and writes the other two, while this
    // object keeps the opposite ends.
    if (!makePipe(childInput, input) || !makePipe(output, childOutput) ||
        !makePipe(errorOutput, childErrors))
        return;
    ::fcntl(output.get(), F_SETFL, O_NONBLOCK);
    ::fcntl(errorOutput.get(), F_SETFL, O_NONBLOCK);
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString& argument : arguments)
        words.push_back(argument.toUtf8());
    // These pointers refer to the bytes held in words, which must therefore stay alive and
    // unchanged until the spawn is done.
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves the copies open across exec; the originals close with it.
    posix_spawn_file_actions_adddup2(&actions, childInput.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, childOutput.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, childErrors.get(), STDERR_FILENO);
    // The error comes back as the result, not in errno, and pid has no dependable value then; -1
    // makes started() false.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

std::unique_ptr<RealClient> RealClient::python(const char* script, const QStringList& arguments)
{
    return std::make_unique<RealClient>(
        QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
}

RealClient::~RealClient()
{
    kill();
}

const QByteArray& RealClient::received()
{
    readOutputs();
    return outputSoFar;
}

const QByteArray& RealClient::errors()
{
    readOutputs();
    return errorsSoFar;
}

void RealClient::send(const QByteArray& bytes)
{
    // The input pipe stays blocking, so the caller waits here while it is full and the client does
    // not read. After closeInput() the loop sends nothing.
    for (qsizetype sent = 0; input && sent < bytes.size();) {
        const ssize_t put = ::write(input.get(), bytes.constData() + sent, std::size_t(bytes.size() - sent));
        if (put < 0)
            return;
        sent += put;
    }
}

void RealClient::kill()
{
    // This also reaps a client that has already ended, so the signal below goes only to a child
    // whose id is still its own.
    if (!isRunning())
        return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

bool RealClient::isRunning()
{
    if (pid <= 0)
        return false;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == 0)
        return true;
    // An ending by signal is reported the way shells do: SIGTERM, 15, gives 143.
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid = -1;
    return false;
}

int RealClient::waitForExit(std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Read meanwhile, so that a full pipe never holds it up.
    for (readOutputs(); isRunning(); readOutputs()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The client may have written more between the last drain and its exit.
    readOutputs();
    return exitStatus;
}

void RealClient::readOutputs()
{
    drain(output, outputSoFar);
    drain(errorOutput, errorsSoFar);
}
