// SPDX-License-Identifier: MIT
// A TCP connection made within a deadline: a host name is resolved without blocking past it, and
// each address is tried with a non-blocking connect until one answers or the time is up.
#ifndef TCPCONNECT_H
#define TCPCONNECT_H

#include "FileDescriptor.h"

#include <chrono>
#include <cstdint>
#include <string>

// What is left of the time until deadline, rounded up, as poll() takes it; 0 once it has passed.
int remainingMilliseconds(std::chrono::steady_clock::time_point deadline);

// A connected, non-blocking socket, or an empty one when no address answered in time; then the
// open message names the reason in a few words ("connection refused", "no answer", "host not
// found").
FileDescriptor connectTcp(const std::string& host, uint16_t port,
                          std::chrono::steady_clock::time_point deadline);

#endif
