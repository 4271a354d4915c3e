// SPDX-License-Identifier: MIT
#ifndef FAKEZUKQIO_H
#define FAKEZUKQIO_H

#include "ZUkqio.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A device record as the library lists it.
inline ZU_DEVICE_INFO makeDevice(std::uint32_t type, std::uint32_t locationId, const char* serial,
                                 const char* description)
{
    ZU_DEVICE_INFO info{};
    info.type = type;
    info.locationId = locationId;
    std::strncpy(info.serialNumber, serial, sizeof info.serialNumber);
    std::strncpy(info.description, description, sizeof info.description);
    return info;
}

// What the recording driver library is scripted to do and what it saw. The test reaches the one
// instance inside the loaded library through fakeDriver().
struct FakeDriver {
    std::mutex mutex;
    // Entry points looked up by name, in order.
    std::vector<std::string> resolved;
    // Entry points called, with their arguments; the device handle shows as H, a null one as 0.
    std::vector<std::string> calls;

    std::vector<ZU_DEVICE_INFO> devices;
    // The count ZU_GetDeviceInfoList reports instead of the number of records it filled.
    std::optional<std::uint32_t> reportedCount;
    ZU_STATUS openStatus = ZU_OK;
    ZU_STATUS queueStatus = ZU_OK;
    // Result of every other call on a valid handle.
    ZU_STATUS deviceStatus = ZU_OK;
    // Result of ZU_SetBitMode on a valid handle, when it differs from deviceStatus.
    std::optional<ZU_STATUS> bitModeStatus;
    std::uint32_t queued = 0;
    // What ZU_GetModemStatus reports when it succeeds.
    std::uint32_t modemLines = 0;
    // The most a write takes; the bytes taken, in order.
    std::uint32_t writeLimit = std::numeric_limits<std::uint32_t>::max();
    std::string written;
    // How long ZU_SetBaudRate takes, to widen a race with another thread's close.
    std::chrono::milliseconds settingDelay{0};

    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        resolved.clear();
        calls.clear();
        devices.clear();
        reportedCount.reset();
        openStatus = queueStatus = deviceStatus = ZU_OK;
        bitModeStatus.reset();
        queued = 0;
        modemLines = 0;
        writeLimit = std::numeric_limits<std::uint32_t>::max();
        written.clear();
        settingDelay = std::chrono::milliseconds(0);
    }

    std::vector<std::string> takeCalls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(calls, {});
    }

    // What the library has taken so far, while a worker may still be writing.
    std::string writtenSoFar()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return written;
    }
};

using FakeDriverAccess = FakeDriver* (*)();

#endif
