// SPDX-License-Identifier: MIT
// A TCP connection made within a deadline: a host name is resolved without blocking past it, and
// each address is tried with a non-blocking connect until one answers or the time is up.
#ifndef TCPCONNECT_H
#define TCPCONNECT_H

#include "FileDescriptor.h"

#include <chrono>
#include <cstdint>
#include <string>

// A connected, non-blocking socket, or an empty one when no address answered in time.
FileDescriptor connectTcp(const std::string& host, uint16_t port,
                          std::chrono::steady_clock::time_point deadline);

#endif
