// SPDX-License-Identifier: MIT
// Lets a process that runs as root act as nobody until it goes, so that file permissions count for
// it as they do for a user: root opens a file of mode 000 anyway.
#ifndef UNPRIVILEGED_H
#define UNPRIVILEGED_H

#include <sys/types.h>
#include <unistd.h>

class Unprivileged {
public:
    Unprivileged() = default;
    ~Unprivileged()
    {
        if (dropped_)
            static_cast<void>(seteuid(0));
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

    // True once the process acts as a user; any other process is left as it is.
    bool drop()
    {
        if (geteuid() == 0)
            dropped_ = seteuid(kNobody) == 0;
        return geteuid() != 0;
    }

private:
    static constexpr uid_t kNobody = 65534;
    bool dropped_ = false;
};

#endif
