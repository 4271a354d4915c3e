// SPDX-License-Identifier: MIT
// A helper program a test runs (ser2net, socat): started with its output discarded, stopped by its
// process id, never left behind.
#ifndef SPAWNEDPROCESS_H
#define SPAWNEDPROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

class SpawnedProcess {
public:
    SpawnedProcess() = default;
    ~SpawnedProcess() { stop(); }
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    // The program is looked up in PATH; false when it cannot be run.
    bool start(const std::vector<std::string>& arguments);
    // Asks it to end, then makes it, and waits until it is gone.
    void stop();
    bool isRunning();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

#endif
