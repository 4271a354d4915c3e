// SPDX-License-Identifier: MIT
#include "SpawnedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// Runs one child process at a time and tracks it in pid_, which is -1 while there is none. start()
// first ends the former child, and stop() relies on isRunning(), which also reaps a child that has
// exited.
extern char** environ;

namespace {

constexpr std::chrono::seconds kGraceToEnd{3};

} // namespace

bool SpawnedProcess::start(const std::vector<std::string>& arguments)
{
    stop();
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number; pid_ is still -1 here from the stop() above.
    if (error != 0)
        return false;
    pid_ = pid;
    return true;
}

bool SpawnedProcess::isRunning()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    // Zero means the child still runs. Any other result clears pid_, so a later stop() cannot
    // signal a process that was given the same number.
    if (waitpid(pid_, &status, WNOHANG) == 0)
        return true;
    pid_ = -1;
    return false;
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
        // SIGKILL cannot be caught, so the blocking wait ends and leaves no zombie.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}
