// SPDX-License-Identifier: MIT
#ifndef UART_H
#define UART_H

#include "LibraryModule.h"
#include "SettingQueue.h"
#include "ZUkqio.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// A text copy handed out by the channel; the caller owns it and it frees itself.
using OwnedText = std::unique_ptr<char[]>;

// One channel of the driver library: loads the library for itself, keeps its own copy of the
// device list and holds at most one open device.
class CUart {
public:
    // The line settings as last recorded, in the setters' codes.
    struct LineSettings {
        std::uint32_t baudRate = 0;
        std::uint16_t flowControl = 0;
        std::uint8_t wordLength = 0;
        std::uint8_t stopBits = 0;
        std::uint8_t parity = 0;
        std::uint32_t rts = 0;
        std::uint32_t dtr = 0;
    };

    CUart();
    // Closes the device still open.
    ~CUart();
    CUart(const CUart&) = delete;
    CUart& operator=(const CUart&) = delete;

    std::uint32_t EnumerateDevices();
    // Names more ports (tty paths, rfc2217:// or socket:// URLs, comma-separated) for the
    // library to list from now on, in every channel's list.
    ZU_STATUS AddPorts(const char* names);
    // Entries in the list of the last enumeration.
    std::uint32_t GetDeviceCount() const;
    ZU_STATUS OpenDevice(std::uint32_t index);
    // Why this thread's last open failed: what a server said as it turned it away, or the system's
    // reason in a few words ("permission denied"); empty after a success.
    OwnedText GetOpenMessage() const;
    // Takes over the device that from holds open, as entry index of this channel's list (the same
    // device, listed here too); from is closed afterwards, and this must be.
    void TakeOpenDevice(CUart& from, std::uint32_t index);
    // From now until the device closes, the setters and SetBreak record and return 0 at once, and
    // what they set goes out on a thread of its own, a setting equal to the last one sent not
    // again: each setting of a network port waits for its server's answer. sent is what the
    // device has now.
    void SendSettingsAside(const LineSettings& sent);
    ZU_STATUS CloseDevice();
    int IsOpen() const;
    int GetOpenIndex(std::uint32_t& index) const;

    std::uint32_t GetLocationId(std::uint32_t index) const;
    OwnedText GetSerialNumber(std::uint32_t index) const;
    OwnedText GetDescription(std::uint32_t index) const;
    std::uint32_t GetChannelCount(std::uint32_t index) const;
    OwnedText GetTypeName(std::uint32_t index) const;
    // A port reached over the network: listed whether or not anything answers at its address.
    bool IsNetworkPort(std::uint32_t index) const;

    ZU_STATUS SetBaudRate(std::uint32_t baudRate);
    ZU_STATUS SetDataBits(std::uint8_t code);
    ZU_STATUS SetStopBits(std::uint8_t code);
    ZU_STATUS SetParity(std::uint8_t code);
    ZU_STATUS SetFlowControl(std::uint16_t code);
    ZU_STATUS SetRts(std::uint32_t on);
    ZU_STATUS SetDtr(std::uint32_t on);
    ZU_STATUS SetBitMode(std::uint8_t mask, std::uint8_t mode);
    // The input lines as ZU_MODEM_* bits; 0 unless the status is 0, so no state is made up.
    ZU_STATUS GetModemStatus(std::uint32_t& lines) const;
    ZU_STATUS SetBreak(std::uint32_t on);
    LineSettings GetLineSettings() const;
    // Records and sends them all, as the setters one after another would; once stop is set, no
    // further one goes.
    void SetLineSettings(const LineSettings& settings, const std::atomic<bool>& stop);

    ZU_STATUS Read(void* buffer, std::uint32_t capacity, std::uint32_t& bytesRead);
    ZU_STATUS Write(const void* bytes, std::uint32_t length, std::uint32_t& bytesWritten);

private:
    // Runs call with the open device's handle (0 when none), counted as in flight so that
    // CloseDevice waits for it.
    template <typename Call> ZU_STATUS withHandle(Call call) const;
    // Calls an entry point that takes the open device's handle first: 2 without a call when no
    // device is open.
    template <typename... Params, typename... Args>
    ZU_STATUS callOpenDevice(ZU_STATUS (*entryPoint)(ZU_HANDLE, Params...), Args... args) const;
    ZU_STATUS sendDataCharacteristics();
    // The kinds of setting sent aside; one of each waits at most.
    enum class Aside { BaudRate, DataCharacteristics, FlowControl, Rts, Dtr, Break };
    // Calls entryPoint on the open device, or, while settings are sent aside, posts the call for
    // the device open now unless the values are those last sent.
    template <typename... Params, typename... Args>
    ZU_STATUS setOpenDevice(Aside kind, bool unchanged, ZU_STATUS (*entryPoint)(ZU_HANDLE, Params...),
                            Args... args);
    template <auto Field> static void storeEntryPoint(CUart& uart, void* symbol);

    // Entry points, in declaration order of the record they stand for; null when unresolved.
    decltype(&ZU_Write) fnWrite = nullptr;
    decltype(&ZU_Read) fnRead = nullptr;
    decltype(&ZU_CreateDeviceInfoList) fnCreateDeviceInfoList = nullptr;
    decltype(&ZU_GetDeviceInfoList) fnGetDeviceInfoList = nullptr;
    decltype(&ZU_ListDevices) fnListDevices = nullptr;
    decltype(&ZU_GetQueueStatus) fnGetQueueStatus = nullptr;
    decltype(&ZU_OpenEx) fnOpenEx = nullptr;
    decltype(&ZU_ClrRts) fnClrRts = nullptr;
    decltype(&ZU_SetRts) fnSetRts = nullptr;
    decltype(&ZU_ClrDtr) fnClrDtr = nullptr;
    decltype(&ZU_SetDtr) fnSetDtr = nullptr;
    decltype(&ZU_SetBaudRate) fnSetBaudRate = nullptr;
    decltype(&ZU_SetDataCharacteristics) fnSetDataCharacteristics = nullptr;
    decltype(&ZU_SetFlowControl) fnSetFlowControl = nullptr;
    decltype(&ZU_SetBitMode) fnSetBitMode = nullptr;
    decltype(&ZU_GetBitMode) fnGetBitMode = nullptr;
    decltype(&ZU_ResetDevice) fnResetDevice = nullptr;
    decltype(&ZU_GetLatencyTimer) fnGetLatencyTimer = nullptr;
    decltype(&ZU_SetLatencyTimer) fnSetLatencyTimer = nullptr;
    decltype(&ZU_Close) fnClose = nullptr;
    decltype(&ZU_GetModemStatus) fnGetModemStatus = nullptr;
    decltype(&ZU_SetBreakOn) fnSetBreakOn = nullptr;
    decltype(&ZU_SetBreakOff) fnSetBreakOff = nullptr;
    decltype(&ZU_AddPorts) fnAddPorts = nullptr;
    decltype(&ZU_GetOpenMessage) fnGetOpenMessage = nullptr;

    // The open device, 0 when none. Three threads test it; CloseDevice exchanges it with 0 so a
    // handle is closed exactly once.
    std::atomic<ZU_HANDLE> handle{nullptr};
    // Calls on the handle in progress, from any thread; the handle is taken under the mutex.
    mutable std::mutex callsMutex;
    mutable std::condition_variable callsEnded;
    mutable int callsInFlight = 0;
    LibraryModule libraryModule;
    std::uint32_t openIndex = 0;
    std::unique_ptr<ZU_DEVICE_INFO[]> deviceList;
    std::uint32_t deviceCount = 0;
    LineSettings line;
    // While settings are sent aside: what was last posted (kept by the setters' thread); the queue
    // is made for the first such device.
    std::atomic<bool> sendingAside{false};
    LineSettings asideSent;
    std::uint32_t asideBreak = 0;
    std::unique_ptr<SettingQueue> asideQueue;
    std::uint8_t bitMask = 0;
    std::uint8_t bitMode = 0;
};

#endif
