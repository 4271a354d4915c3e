// SPDX-License-Identifier: MIT
// The exported entry points: argument checks, then the device list or the handle's channel.
#include "ZUkqio.h"

#include "DeviceList.h"
#include "HandleTable.h"
#include "OpenMessage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Checks the arguments of each C entry point, then hands the work to one device list or one handle
// table, both shared by the whole process. Opening joins the two: the list yields a channel and
// the table gives it the number the caller gets. Calls on that number look the channel up and hold
// it until they return, which is what closing waits for. Exceptions from this work are turned into
// a status before they reach the caller.
#define ZU_EXPORT extern "C" __attribute__((visibility("default")))

// Callers read this record by fixed offsets, so a changed field must stop the build here and not
// shift data at run time. The serial number fills bytes 16 to 31, and the description starts right
// after it at 32.
static_assert(sizeof(ZU_DEVICE_INFO) == 100, "the device record is 100 bytes");
static_assert(offsetof(ZU_DEVICE_INFO, type) == 4);
static_assert(offsetof(ZU_DEVICE_INFO, locationId) == 12);
static_assert(offsetof(ZU_DEVICE_INFO, serialNumber) == 16 && sizeof(ZU_DEVICE_INFO::serialNumber) == 16);
static_assert(offsetof(ZU_DEVICE_INFO, description) == 32);

namespace {

constexpr uint32_t kMaxBaudRate = 12000000;
constexpr uint8_t kMaxWordLength = 3;
constexpr uint8_t kMaxStopBits = 2;
constexpr uint8_t kMaxParity = 4;
constexpr uint16_t kMaxFlowControl = ZU_FLOW_XON_XOFF;
constexpr uint32_t kModemLines = ZU_MODEM_CTS | ZU_MODEM_DSR | ZU_MODEM_RI | ZU_MODEM_CD;

// Built on first use, and the language makes that first use safe when several threads arrive
// together.
DeviceList& devices()
{
    static DeviceList list;
    return list;
}

HandleTable& handles()
{
    static HandleTable table;
    return table;
}

// Nothing may unwind into the caller, which is C.
template <typename Body> ZU_STATUS guarded(Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        // Whatever was thrown, the caller sees this one status.
        return ZU_INSUFFICIENT_RESOURCES;
    }
}

// Finds the handle's channel and runs the call on it. The Use is a local of the lambda, so it
// outlives the call and is released on a normal return and on an exception alike; without that, a
// failed call would leave the count raised and a later close would wait forever.
template <typename Call> ZU_STATUS onChannel(ZU_HANDLE handle, Call&& call) noexcept
{
    return guarded([&] {
        const HandleTable::Use channel = handles().use(handle);
        // The cast gives both arms the same type, the one the lambda returns.
        return channel ? call(*channel) : ZU_STATUS(ZU_INVALID_HANDLE);
    });
}

} // namespace

ZU_EXPORT ZU_STATUS ZU_CreateDeviceInfoList(uint32_t* count)
{
    if (!count)
        return ZU_INVALID_PARAMETER;
    *count = 0;
    // If the scan throws, the assignment never happens and the count stays at the 0 set above.
    return guarded([&] {
        *count = devices().refresh();
        return ZU_STATUS(ZU_OK);
    });
}

// The count goes in as the room in the list and comes out as the records written: room for 8 with
// 3 devices in the snapshot returns 3. It does not scan, so without an earlier
// ZU_CreateDeviceInfoList the result is 0.
ZU_EXPORT ZU_STATUS ZU_GetDeviceInfoList(ZU_DEVICE_INFO* list, uint32_t* count)
{
    if (!list || !count)
        return ZU_INVALID_PARAMETER;
    *count = devices().copy(list, *count);
    return ZU_OK;
}

// Answers one question, how many devices the last snapshot holds, and flags must be 0 for it. No
// new scan is made.
ZU_EXPORT ZU_STATUS ZU_ListDevices(void* arg1, void* /*arg2*/, uint32_t flags)
{
    if (flags != 0)
        return ZU_NOT_SUPPORTED;
    if (!arg1)
        return ZU_INVALID_PARAMETER;
    *static_cast<uint32_t*>(arg1) = devices().count();
    return ZU_OK;
}

ZU_EXPORT ZU_STATUS ZU_OpenEx(const void* arg, uint32_t flags, ZU_HANDLE* handle)
{
    if (!handle)
        return ZU_INVALID_PARAMETER;
    *handle = nullptr;
    const bool byText = flags == ZU_OPEN_BY_SERIAL_NUMBER || flags == ZU_OPEN_BY_DESCRIPTION;
    // Only a text key is read through the pointer, so only there is null refused. For a location
    // the pointer's value is itself the key, and null simply means location 0.
    if ((!byText && flags != ZU_OPEN_BY_LOCATION) || (byText && !arg))
        return ZU_INVALID_PARAMETER;
    // Cleared before the attempt, so text left by an earlier failure on this thread cannot be
    // taken for this one's. A call refused by the checks above leaves the old text in place.
    openMessage().text[0] = '\0';
    return guarded([&] {
        std::shared_ptr<Channel> channel;
        const ZU_STATUS status = devices().open(arg, flags, channel);
        if (status != ZU_OK)
            return status;
        try {
            *handle = handles().add(channel);
        } catch (...) {
            channel->close(); // else the channel would stay busy with no handle to close it
            // The enclosing guard turns this into a status, and the caller's handle is still null.
            throw;
        }
        return status;
    });
}

// Goes to the table directly and not through onChannel: a Use held here would count as a call in
// progress, and the close would wait for itself.
ZU_EXPORT ZU_STATUS ZU_Close(ZU_HANDLE handle)
{
    return guarded([&] { return handles().close(handle); });
}

ZU_EXPORT ZU_STATUS ZU_GetQueueStatus(ZU_HANDLE handle, uint32_t* rxBytes)
{
    if (!rxBytes)
        return ZU_INVALID_PARAMETER;
    *rxBytes = 0;
    return onChannel(handle, [&](Channel& channel) { return channel.queueStatus(*rxBytes); });
}

ZU_EXPORT ZU_STATUS ZU_Read(ZU_HANDLE handle, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead)
{
    if (!bytesRead)
        return ZU_INVALID_PARAMETER;
    *bytesRead = 0;
    // Checked after the count is cleared, so a null buffer also reports 0 bytes.
    if (!buffer)
        return ZU_INVALID_PARAMETER;
    return onChannel(handle, [&](Channel& channel) {
        return channel.read(static_cast<uint8_t*>(buffer), bytesToRead, *bytesRead);
    });
}

ZU_EXPORT ZU_STATUS ZU_Write(ZU_HANDLE handle, const void* buffer, uint32_t bytesToWrite,
                             uint32_t* bytesWritten)
{
    if (!bytesWritten)
        return ZU_INVALID_PARAMETER;
    *bytesWritten = 0;
    if (!buffer)
        return ZU_INVALID_PARAMETER;
    return onChannel(handle, [&](Channel& channel) {
        return channel.write(static_cast<const uint8_t*>(buffer), bytesToWrite, *bytesWritten);
    });
}

ZU_EXPORT ZU_STATUS ZU_SetBaudRate(ZU_HANDLE handle, uint32_t baudRate)
{
    // The range is checked before the handle, so a bad rate on an unknown handle reports the rate.
    // 12000000 passes and 12000001 does not.
    if (baudRate == 0 || baudRate > kMaxBaudRate)
        return ZU_INVALID_BAUD_RATE;
    return onChannel(handle, [&](Channel& channel) { return channel.setBaudRate(baudRate); });
}

ZU_EXPORT ZU_STATUS ZU_SetDataCharacteristics(ZU_HANDLE handle, uint8_t wordLength, uint8_t stopBits,
                                              uint8_t parity)
{
    // These are codes, not bit counts: a word length of 8 is refused, since the codes end at 3.
    // Each value is checked alone, so whether a combination works is left to the channel.
    if (wordLength > kMaxWordLength || stopBits > kMaxStopBits || parity > kMaxParity)
        return ZU_INVALID_PARAMETER;
    return onChannel(handle, [&](Channel& channel) {
        return channel.setDataCharacteristics(wordLength, stopBits, parity);
    });
}

ZU_EXPORT ZU_STATUS ZU_SetFlowControl(ZU_HANDLE handle, uint16_t flowControl, uint8_t xoffChar,
                                      uint8_t xonChar)
{
    if (flowControl > kMaxFlowControl)
        return ZU_INVALID_PARAMETER;
    return onChannel(
        handle, [&](Channel& channel) { return channel.setFlowControl(flowControl, xoffChar, xonChar); });
}

ZU_EXPORT ZU_STATUS ZU_SetRts(ZU_HANDLE handle)
{
    return onChannel(handle, [](Channel& channel) { return channel.setRts(true); });
}

ZU_EXPORT ZU_STATUS ZU_ClrRts(ZU_HANDLE handle)
{
    return onChannel(handle, [](Channel& channel) { return channel.setRts(false); });
}

ZU_EXPORT ZU_STATUS ZU_SetDtr(ZU_HANDLE handle)
{
    return onChannel(handle, [](Channel& channel) { return channel.setDtr(true); });
}

ZU_EXPORT ZU_STATUS ZU_ClrDtr(ZU_HANDLE handle)
{
    return onChannel(handle, [](Channel& channel) { return channel.setDtr(false); });
}

ZU_EXPORT ZU_STATUS ZU_SetBitMode(ZU_HANDLE handle, uint8_t mask, uint8_t mode)
{
    return onChannel(handle, [&](Channel& channel) { return channel.setBitMode(mask, mode); });
}

ZU_EXPORT ZU_STATUS ZU_GetBitMode(ZU_HANDLE handle, uint8_t* mode)
{
    if (!mode)
        return ZU_INVALID_PARAMETER;
    return onChannel(handle, [&](Channel& channel) { return channel.getBitMode(*mode); });
}

ZU_EXPORT ZU_STATUS ZU_ResetDevice(ZU_HANDLE handle)
{
    return onChannel(handle, [](Channel& channel) { return channel.reset(); });
}

ZU_EXPORT ZU_STATUS ZU_SetLatencyTimer(ZU_HANDLE handle, uint8_t milliseconds)
{
    // The type already caps the value at 255, which leaves only 0 to refuse.
    if (milliseconds == 0)
        return ZU_INVALID_PARAMETER;
    return onChannel(handle, [&](Channel& channel) { return channel.setLatencyTimer(milliseconds); });
}

ZU_EXPORT ZU_STATUS ZU_GetLatencyTimer(ZU_HANDLE handle, uint8_t* milliseconds)
{
    if (!milliseconds)
        return ZU_INVALID_PARAMETER;
    return onChannel(handle, [&](Channel& channel) { return channel.getLatencyTimer(*milliseconds); });
}

ZU_EXPORT ZU_STATUS ZU_AddPorts(const char* names)
{
    if (!names)
        return ZU_INVALID_PARAMETER;
    return guarded([&] { return devices().addPorts(names); });
}

ZU_EXPORT ZU_STATUS ZU_GetOpenMessage(char* text, uint32_t size)
{
    if (!text || size == 0)
        return ZU_INVALID_PARAMETER;
    const char* message = openMessage().text.data();
    // One byte is kept for the terminator, and a longer message is cut: "permission denied" with a
    // size of 5 gives "perm". A buffer of 201 bytes holds the longest message whole. The text
    // belongs to the calling thread, so ask on the thread that tried to open.
    const std::size_t length = std::min<std::size_t>(std::strlen(message), size - 1);
    std::memcpy(text, message, length);
    text[length] = '\0';
    return ZU_OK;
}

ZU_EXPORT ZU_STATUS ZU_GetModemStatus(ZU_HANDLE handle, uint32_t* status)
{
    if (!status)
        return ZU_INVALID_PARAMETER;
    // Only a successful look writes lines: a failed one must not leave a state that reads as real.
    uint32_t lines = 0;
    // The lines go to a local first and reach the caller masked to the four input lines, so other
    // bits a channel may set are dropped.
    const ZU_STATUS result = onChannel(handle, [&](Channel& channel) { return channel.modemStatus(lines); });
    *status = result == ZU_OK ? lines & kModemLines : 0;
    return result;
}

ZU_EXPORT ZU_STATUS ZU_SetBreakOn(ZU_HANDLE handle)
{
    return onChannel(handle, [](Channel& channel) { return channel.setBreak(true); });
}

ZU_EXPORT ZU_STATUS ZU_SetBreakOff(ZU_HANDLE handle)
{
    return onChannel(handle, [](Channel& channel) { return channel.setBreak(false); });
}
