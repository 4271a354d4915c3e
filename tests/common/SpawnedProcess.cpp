// SPDX-License-Identifier: MIT
#include "SpawnedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// Keeps at most one child process and polls it without blocking. pid_ is positive from a
// successful start() until the child is reaped, so it decides whether there is anything to poll or
// signal. Both waitForExit() and stop() go through isRunning(), which does the reaping and records
// the exit status.
extern char** environ;

namespace {

constexpr std::chrono::seconds kGraceToEnd{3};

} // namespace

bool SpawnedProcess::start(const std::vector<std::string>& arguments, const std::string& stdio,
                           const std::string& directory)
{
    stop();
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdio.c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // File actions run in the order they were added, so a relative stdio path is opened from the
    // parent's directory, before this change of directory.
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    pid_ = pid;
    exitStatus_ = -1;
    return true;
}

bool SpawnedProcess::isRunning()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0)
        return true;
    // A child ended by SIGTERM (15) yields 143, one that exits with 2 yields 2.
    exitStatus_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    // Once reaped, the number may go to another process, so it must not be signalled again.
    pid_ = -1;
    return false;
}

int SpawnedProcess::waitForExit(std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (isRunning()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return exitStatus_;
}

void SpawnedProcess::stop()
{
    if (!isRunning())
        return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kGraceToEnd;
    while (isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (isRunning()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}
