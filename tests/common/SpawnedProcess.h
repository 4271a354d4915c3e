// SPDX-License-Identifier: MIT
// A helper program a test runs (ser2net, socat, lrzsz): started with its output discarded, or with
// its standard input and output on a given file (a pseudo-terminal), stopped by its process id,
// never left behind.
#ifndef SPAWNEDPROCESS_H
#define SPAWNEDPROCESS_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class SpawnedProcess {
public:
    SpawnedProcess() = default;
    ~SpawnedProcess() { stop(); }
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    // The program is looked up in PATH; false when it cannot be run. stdio: the file for its
    // standard input and output; directory: where it runs.
    bool start(const std::vector<std::string>& arguments, const std::string& stdio = "/dev/null",
               const std::string& directory = {});
    // Waits until it ends by itself; its exit status (128 + the signal that ended it), or -1 if it
    // is still running after the given time.
    int waitForExit(std::chrono::milliseconds wait);
    // Asks it to end, then makes it, and waits until it is gone.
    void stop();
    bool isRunning();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int exitStatus_ = -1;
};

#endif
