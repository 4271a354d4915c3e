// SPDX-License-Identifier: MIT
// Public interface of the Quarn bridge driver library, libZUkqio.so.
// Every entry point returns a status: 0 for success, a ZU_ code from the list below otherwise.
#ifndef ZUKQIO_H
#define ZUKQIO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t ZU_STATUS;
typedef void* ZU_HANDLE;

enum {
    ZU_OK = 0,
    ZU_INVALID_HANDLE = 1,         // not a handle from ZU_OpenEx, or already closed
    ZU_DEVICE_NOT_FOUND = 2,       // nothing in the device list matches what ZU_OpenEx was given
    ZU_DEVICE_NOT_OPENED = 3,      // the device is there but could not be opened
    ZU_IO_ERROR = 4,               // the device refused an operation
    ZU_INSUFFICIENT_RESOURCES = 5, // the library ran out of memory
    ZU_INVALID_PARAMETER = 6,      // null pointer, unknown flag or out-of-range code
    ZU_INVALID_BAUD_RATE = 7,      // 0 or above 12,000,000
    ZU_NOT_SUPPORTED = 17,         // a mode or setting this device cannot do
    ZU_DEVICE_BUSY = 19,           // the channel is already open
    ZU_ACCESS_DENIED = 20,         // the system refused access to the device
    ZU_DEVICE_LOST = 21,           // the device went away; ZU_Close still frees the handle
    ZU_NO_ANSWER = 22,             // a network port's server did not answer a setting within 1 s
};

// Open-by flags of ZU_OpenEx. By serial number or description the argument is the NUL-terminated
// text; by location it is the location id itself, carried in the pointer's value.
enum { ZU_OPEN_BY_SERIAL_NUMBER = 1, ZU_OPEN_BY_DESCRIPTION = 2, ZU_OPEN_BY_LOCATION = 4 };

// Flow-control codes of ZU_SetFlowControl.
enum { ZU_FLOW_NONE = 0, ZU_FLOW_RTS_CTS = 1, ZU_FLOW_DTR_DSR = 2, ZU_FLOW_XON_XOFF = 3 };

// Bit modes of ZU_SetBitMode.
enum { ZU_BITMODE_RESET = 0, ZU_BITMODE_ASYNC_BITBANG = 1 };

// Chip type codes of a device list entry; the model name is the code's name without its prefix.
enum {
    ZU_TYPE_QL1000 = 0,
    ZU_TYPE_QL1100 = 1,
    ZU_TYPE_QL2400 = 4,
    ZU_TYPE_QL1500 = 5,
    ZU_TYPE_QL2600 = 6,
    ZU_TYPE_QL4700 = 7,
    ZU_TYPE_QL1800 = 8,
    ZU_TYPE_QN1000 = 9 // a network port (rfc2217:// or socket://), one channel
};

// Input line bits of ZU_GetModemStatus.
enum { ZU_MODEM_CTS = 0x10, ZU_MODEM_DSR = 0x20, ZU_MODEM_RI = 0x40, ZU_MODEM_CD = 0x80 };

// One entry of the device list, 100 bytes.
typedef struct {
    uint32_t flags;
    uint32_t type;       // ZU_TYPE_*: QL4700 four channels, QL2400 and QL2600 two, others one
    uint32_t id;         // USB vendor and product id
    uint32_t locationId; // low four bits: channel number, 1 for the first channel
    char serialNumber[16];
    char description[64];
    uint32_t reserved;
} ZU_DEVICE_INFO;

ZU_STATUS ZU_CreateDeviceInfoList(uint32_t* count);
ZU_STATUS ZU_GetDeviceInfoList(ZU_DEVICE_INFO* list, uint32_t* count);
// Flags 0 only: arg1 receives the number of entries of the last ZU_CreateDeviceInfoList (uint32_t).
ZU_STATUS ZU_ListDevices(void* arg1, void* arg2, uint32_t flags);
ZU_STATUS ZU_OpenEx(const void* arg, uint32_t flags, ZU_HANDLE* handle);
ZU_STATUS ZU_Close(ZU_HANDLE handle);
ZU_STATUS ZU_GetQueueStatus(ZU_HANDLE handle, uint32_t* rxBytes);
ZU_STATUS ZU_Read(ZU_HANDLE handle, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead);
ZU_STATUS ZU_Write(ZU_HANDLE handle, const void* buffer, uint32_t bytesToWrite, uint32_t* bytesWritten);
ZU_STATUS ZU_SetBaudRate(ZU_HANDLE handle, uint32_t baudRate);
ZU_STATUS ZU_SetDataCharacteristics(ZU_HANDLE handle, uint8_t wordLength, uint8_t stopBits, uint8_t parity);
// The stop character comes first: callers pass 0x13 (DC3) then 0x11 (DC1).
ZU_STATUS ZU_SetFlowControl(ZU_HANDLE handle, uint16_t flowControl, uint8_t xoffChar, uint8_t xonChar);
ZU_STATUS ZU_SetRts(ZU_HANDLE handle);
ZU_STATUS ZU_ClrRts(ZU_HANDLE handle);
ZU_STATUS ZU_SetDtr(ZU_HANDLE handle);
ZU_STATUS ZU_ClrDtr(ZU_HANDLE handle);
ZU_STATUS ZU_SetBitMode(ZU_HANDLE handle, uint8_t mask, uint8_t mode);
ZU_STATUS ZU_GetBitMode(ZU_HANDLE handle, uint8_t* mode);
ZU_STATUS ZU_ResetDevice(ZU_HANDLE handle);
ZU_STATUS ZU_SetLatencyTimer(ZU_HANDLE handle, uint8_t milliseconds);
ZU_STATUS ZU_GetLatencyTimer(ZU_HANDLE handle, uint8_t* milliseconds);

// Entry points of ours beyond the twenty.

// Adds ports to the device list for the rest of the run, beside those of ZUKQIO_PORTS: a
// comma-separated list of absolute tty paths and rfc2217://HOST:PORT or socket://HOST:PORT URLs.
// Adds all of them, or none with ZU_INVALID_PARAMETER when one is neither.
ZU_STATUS ZU_AddPorts(const char* names);

// The input lines as ZU_MODEM_* bits, and the line held in break until ZU_SetBreakOff. A port
// without modem lines answers ZU_NOT_SUPPORTED to all three.
ZU_STATUS ZU_GetModemStatus(ZU_HANDLE handle, uint32_t* status);
ZU_STATUS ZU_SetBreakOn(ZU_HANDLE handle);
ZU_STATUS ZU_SetBreakOff(ZU_HANDLE handle);

// Why the calling thread's last ZU_OpenEx failed, as NUL-terminated text cut to size: the first line
// of what a network server said as it turned it away (ser2net's "Port already in use"), or the
// system's reason ("another program holds it", "permission denied", "not a serial port",
// "connection refused", "no answer"); empty after a success.
ZU_STATUS ZU_GetOpenMessage(char* text, uint32_t size);

#ifdef __cplusplus
}
#endif

#endif
