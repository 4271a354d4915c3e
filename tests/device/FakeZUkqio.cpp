// SPDX-License-Identifier: MIT
// A driver library that records every lookup and call. Built in variants that export only some
// entry point groups (FAKE_EXPORTS), to show what the channel does when one is missing.
#include "FakeZUkqio.h"

#include <algorithm>
#include <cstring>
#include <thread>

// Imitates the device library for tests: the functions in namespace fake append each call as text
// to driver.calls and answer with statuses and values that a test sets in the same object.
// driver.mutex guards this shared state, so calls may come from several threads. A lookup by name
// passes through a resolver, which notes the name in driver.resolved and yields the matching
// function. The group values are single bits and can be added: FAKE_EXPORTS 5 exports the create
// and open groups.
#define FAKE_CREATE 1
#define FAKE_LIST 2
#define FAKE_OPEN 4
#define FAKE_IO 8
#define FAKE_LINES 16

namespace {

FakeDriver driver;
// Only its address is used: it is the one handle that ZU_OpenEx gives out.
char device;

// Addresses change from run to run, so the log gets a fixed character that a test can compare.
std::string handleText(ZU_HANDLE handle)
{
    if (handle == &device)
        return "H";
    return handle == nullptr ? "0" : "?";
}

// Records the call; a handle other than the one handed out fails like a closed one.
ZU_STATUS onDevice(ZU_HANDLE handle, const std::string& call, ZU_STATUS result)
{
    // Logged before the handle is checked, so a call with a wrong handle shows up too. The caller
    // already holds driver.mutex, which must not be locked again here.
    driver.calls.push_back(call);
    return handle == &device ? result : ZU_STATUS(ZU_INVALID_HANDLE);
}

// The device's handle with the values 8, 0 and 2 gives "(H,8,0,2)"; an empty list gives "(H)".
std::string arguments(ZU_HANDLE handle, std::initializer_list<unsigned> values)
{
    std::string text = "(" + handleText(handle);
    for (unsigned value : values)
        text += "," + std::to_string(value);
    return text + ")";
}

// Lookups are kept apart from driver.calls, so a function that was resolved but not called can be
// told from one that was used.
void noteResolved(const char* name)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    driver.resolved.emplace_back(name);
}

} // namespace

namespace fake {

ZU_STATUS ZU_CreateDeviceInfoList(uint32_t* count)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    driver.calls.push_back("ZU_CreateDeviceInfoList");
    *count = static_cast<uint32_t>(driver.devices.size());
    return ZU_OK;
}

ZU_STATUS ZU_GetDeviceInfoList(ZU_DEVICE_INFO* list, uint32_t* count)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    driver.calls.push_back("ZU_GetDeviceInfoList(" + std::to_string(*count) + ")");
    // The smaller of the caller's room and the devices present: room for 2 with 3 devices copies
    // 2. reportedCount, when set, replaces only the number handed back, so a test can make it
    // differ from what was copied.
    const auto filled = std::min<std::size_t>(*count, driver.devices.size());
    std::copy_n(driver.devices.begin(), filled, list);
    *count = driver.reportedCount.value_or(static_cast<uint32_t>(filled));
    return ZU_OK;
}

ZU_STATUS ZU_ListDevices(void*, void*, uint32_t)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    driver.calls.push_back("ZU_ListDevices");
    return ZU_NOT_SUPPORTED;
}

ZU_STATUS ZU_OpenEx(const void* arg, uint32_t flags, ZU_HANDLE* handle)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    // The argument is read as text whatever the flags say. strnlen stops at the size of the
    // description field, so a text without a terminator is read no further than that.
    const char* text = static_cast<const char*>(arg);
    driver.calls.push_back("ZU_OpenEx(" +
                           std::string(text, strnlen(text, sizeof(ZU_DEVICE_INFO::description))) + "," +
                           std::to_string(flags) + ")");
    // On failure the caller's handle keeps its former value.
    if (driver.openStatus == ZU_OK)
        *handle = &device;
    return driver.openStatus;
}

ZU_STATUS ZU_Close(ZU_HANDLE handle)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    // Nothing is marked as closed: the handle is still accepted afterwards, so a use after closing
    // shows only in the order of the calls.
    return onDevice(handle, "ZU_Close" + arguments(handle, {}), driver.deviceStatus);
}

ZU_STATUS ZU_GetQueueStatus(ZU_HANDLE handle, uint32_t* rxBytes)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    // queueStatus is separate from deviceStatus, so this query can fail while reads and writes
    // still succeed, or the other way round.
    if (handle == &device && driver.queueStatus == ZU_OK)
        *rxBytes = driver.queued;
    return onDevice(handle, "ZU_GetQueueStatus" + arguments(handle, {}), driver.queueStatus);
}

ZU_STATUS ZU_Read(ZU_HANDLE handle, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    const ZU_STATUS status =
        onDevice(handle, "ZU_Read" + arguments(handle, {bytesToRead}), driver.deviceStatus);
    // A failed read leaves the buffer, the count and the queue as they were.
    if (status != ZU_OK)
        return status;
    // Fills the whole request, so a request beyond the caller's buffer shows under the sanitizer.
    std::memset(buffer, 'r', bytesToRead);
    *bytesRead = std::min(bytesToRead, driver.queued);
    // With 10 queued, a request for 4 reports 4 and leaves 6; a following request for 64 reports 6
    // and leaves none.
    driver.queued -= *bytesRead;
    return ZU_OK;
}

ZU_STATUS ZU_Write(ZU_HANDLE handle, const void* bytes, uint32_t bytesToWrite, uint32_t* bytesWritten)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    const ZU_STATUS status =
        onDevice(handle, "ZU_Write" + arguments(handle, {bytesToWrite}), driver.deviceStatus);
    // A writeLimit below the request gives a short write that still returns ZU_OK: of 5 bytes at a
    // limit of 3, the first 3 are kept in driver.written and 3 is reported.
    if (status == ZU_OK) {
        *bytesWritten = std::min(bytesToWrite, driver.writeLimit);
        driver.written.append(static_cast<const char*>(bytes), *bytesWritten);
    }
    return status;
}

ZU_STATUS ZU_SetBaudRate(ZU_HANDLE handle, uint32_t baudRate)
{
    std::chrono::milliseconds delay{0};
    {
        // The delay is copied under the lock but slept without it, so other threads can go on
        // calling during a slow setting. The call itself is logged after the sleep.
        std::lock_guard<std::mutex> lock(driver.mutex);
        delay = driver.settingDelay;
    }
    std::this_thread::sleep_for(delay);
    std::lock_guard<std::mutex> lock(driver.mutex);
    return onDevice(handle, "ZU_SetBaudRate" + arguments(handle, {baudRate}), driver.deviceStatus);
}

ZU_STATUS ZU_SetDataCharacteristics(ZU_HANDLE handle, uint8_t wordLength, uint8_t stopBits, uint8_t parity)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    return onDevice(handle, "ZU_SetDataCharacteristics" + arguments(handle, {wordLength, stopBits, parity}),
                    driver.deviceStatus);
}

ZU_STATUS ZU_SetFlowControl(ZU_HANDLE handle, uint16_t flowControl, uint8_t xoffChar, uint8_t xonChar)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    return onDevice(handle, "ZU_SetFlowControl" + arguments(handle, {flowControl, xoffChar, xonChar}),
                    driver.deviceStatus);
}

// #name turns the function's name into the logged text, so ZU_SetRts on the device's handle is
// recorded as "ZU_SetRts(H)".
#define FAKE_HANDLE_ONLY(name)                                                                              \
    ZU_STATUS name(ZU_HANDLE handle)                                                                        \
    {                                                                                                       \
        std::lock_guard<std::mutex> lock(driver.mutex);                                                     \
        return onDevice(handle, #name + arguments(handle, {}), driver.deviceStatus);                        \
    }
FAKE_HANDLE_ONLY(ZU_SetRts)
FAKE_HANDLE_ONLY(ZU_ClrRts)
FAKE_HANDLE_ONLY(ZU_SetDtr)
FAKE_HANDLE_ONLY(ZU_ClrDtr)
FAKE_HANDLE_ONLY(ZU_ResetDevice)
FAKE_HANDLE_ONLY(ZU_SetBreakOn)
FAKE_HANDLE_ONLY(ZU_SetBreakOff)

ZU_STATUS ZU_GetModemStatus(ZU_HANDLE handle, uint32_t* status)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    const ZU_STATUS result =
        onDevice(handle, "ZU_GetModemStatus" + arguments(handle, {}), driver.deviceStatus);
    // Written on success only; after a failure the caller's variable is unchanged.
    if (result == ZU_OK)
        *status = driver.modemLines;
    return result;
}

ZU_STATUS ZU_SetBitMode(ZU_HANDLE handle, uint8_t mask, uint8_t mode)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    // bitModeStatus, when set, takes precedence over deviceStatus for this call alone, so a test
    // can fail the mode change on a device that otherwise works.
    return onDevice(handle, "ZU_SetBitMode" + arguments(handle, {mask, mode}),
                    driver.bitModeStatus.value_or(driver.deviceStatus));
}

// The output parameter is unnamed and not written, even when the status is ZU_OK;
// ZU_GetLatencyTimer does the same.
ZU_STATUS ZU_GetBitMode(ZU_HANDLE handle, uint8_t*)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    return onDevice(handle, "ZU_GetBitMode" + arguments(handle, {}), driver.deviceStatus);
}

ZU_STATUS ZU_SetLatencyTimer(ZU_HANDLE handle, uint8_t milliseconds)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    return onDevice(handle, "ZU_SetLatencyTimer" + arguments(handle, {milliseconds}), driver.deviceStatus);
}

ZU_STATUS ZU_GetLatencyTimer(ZU_HANDLE handle, uint8_t*)
{
    std::lock_guard<std::mutex> lock(driver.mutex);
    return onDevice(handle, "ZU_GetLatencyTimer" + arguments(handle, {}), driver.deviceStatus);
}

} // namespace fake

// Each exported entry point is an indirect function, so the loader runs its resolver, and the
// lookup is recorded, every time the channel resolves it by name.
#define FAKE_ENTRY(name)                                                                                    \
    extern "C" decltype(&fake::name) resolve_##name()                                                       \
    {                                                                                                       \
        noteResolved(#name);                                                                                \
        return &fake::name;                                                                                 \
    }                                                                                                       \
    extern "C" __attribute__((visibility("default"))) decltype(fake::name) name                             \
        __attribute__((ifunc("resolve_" #name)));

#if FAKE_EXPORTS & FAKE_CREATE
// A name whose group is left out is absent from the library, so looking it up fails. An undefined
// FAKE_EXPORTS counts as 0 in these tests and exports none of the groups.
FAKE_ENTRY(ZU_CreateDeviceInfoList)
#endif
#if FAKE_EXPORTS & FAKE_LIST
FAKE_ENTRY(ZU_GetDeviceInfoList)
#endif
#if FAKE_EXPORTS & FAKE_OPEN
FAKE_ENTRY(ZU_OpenEx)
FAKE_ENTRY(ZU_Close)
#endif
#if FAKE_EXPORTS & FAKE_IO
FAKE_ENTRY(ZU_ListDevices)
FAKE_ENTRY(ZU_GetQueueStatus)
FAKE_ENTRY(ZU_Read)
FAKE_ENTRY(ZU_Write)
FAKE_ENTRY(ZU_SetBaudRate)
FAKE_ENTRY(ZU_SetDataCharacteristics)
FAKE_ENTRY(ZU_SetFlowControl)
FAKE_ENTRY(ZU_SetRts)
FAKE_ENTRY(ZU_ClrRts)
FAKE_ENTRY(ZU_SetDtr)
FAKE_ENTRY(ZU_ClrDtr)
FAKE_ENTRY(ZU_SetBitMode)
FAKE_ENTRY(ZU_GetBitMode)
FAKE_ENTRY(ZU_ResetDevice)
FAKE_ENTRY(ZU_SetLatencyTimer)
FAKE_ENTRY(ZU_GetLatencyTimer)
#endif
#if FAKE_EXPORTS & FAKE_LINES
FAKE_ENTRY(ZU_GetModemStatus)
FAKE_ENTRY(ZU_SetBreakOn)
FAKE_ENTRY(ZU_SetBreakOff)
#endif

extern "C" __attribute__((visibility("default"))) FakeDriver* fakeDriver()
{
    // Exported whatever the groups are, so a test can reach the state in each variant. The pointer
    // leads to the live object, not a copy: changes made through it affect the next call.
    return &driver;
}
