// SPDX-License-Identifier: MIT
// Two pseudo-terminals joined by socat, raw, named by links at the given paths; what one end is
// written the other reads. socat is stopped by its process id when the pair goes.
#ifndef SOCATPTYPAIR_H
#define SOCATPTYPAIR_H

#include "SpawnedProcess.h"

#include <string>

class SocatPtyPair {
public:
    // Waits until both links are there; isValid() tells whether they came.
    SocatPtyPair(const std::string& firstPath, const std::string& secondPath);

    bool isValid() const { return valid_; }

private:
    SpawnedProcess socat_;
    bool valid_ = false;
};

#endif
