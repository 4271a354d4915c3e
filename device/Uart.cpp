// SPDX-License-Identifier: MIT
#include "Uart.h"

#include "ZUkqioChipTypes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

namespace {

// Statuses the channel gives without calling the library.
constexpr ZU_STATUS kNoDeviceOpen = 2;
constexpr ZU_STATUS kIndexOutOfRange = 2;
// OpenDevice gives this rather than replace the handle of a device that is still open.
constexpr ZU_STATUS kAlreadyOpen = 18;
// An operation whose entry point the library does not export.
constexpr ZU_STATUS kMissingEntryPoint = ZU_NOT_SUPPORTED;

// The standard XOFF and XON control characters, Ctrl-S and Ctrl-Q; SetFlowControl passes them with
// every mode.
constexpr std::uint8_t kXoffChar = 0x13;
constexpr std::uint8_t kXonChar = 0x11;
// ZU_GetOpenMessage gives at most 200 characters.
constexpr std::size_t kOpenMessageSize = 201;

OwnedText copyText(std::string_view text)
{
    // Zero-filled, so the terminator is already in place.
    OwnedText copy = std::make_unique<char[]>(text.size() + 1);
    // Copies by length because the view need not be terminated, as when copyField passes a
    // completely filled field.
    std::memcpy(copy.get(), text.data(), text.size());
    return copy;
}

// The library's texts are meant to end within their field; one that does not is cut at its end.
template <std::size_t N> OwnedText copyField(const char (&field)[N])
{
    // strnlen never looks past the field: 16 characters in a 16-byte field give 16 characters and
    // a terminator of their own.
    return copyText(std::string_view(field, strnlen(field, N)));
}

} // namespace

// Each instantiation knows one member's type, yet all share one signature, so the constructor's
// table can hold them side by side.
template <auto Field> void CUart::storeEntryPoint(CUart& uart, void* symbol)
{
    using EntryPoint = std::remove_reference_t<decltype(uart.*Field)>;
    // A symbol that was not found arrives as null and stays null, which the callers test before
    // they call.
    uart.*Field = reinterpret_cast<EntryPoint>(symbol);
}

// Runs call with the current handle, null when closed, and counts it as in flight until it
// returns. CloseDevice relies on that count to know when nobody uses the device any more.
template <typename Call> ZU_STATUS CUart::withHandle(Call call) const
{
    ZU_HANDLE device = nullptr;
    {
        // Taking the handle and counting the call are one step under the mutex that CloseDevice
        // holds as it takes the handle. A call is therefore either counted before the close or
        // sees null; apart, a call could hold a handle that the close does not know is in use.
        std::lock_guard lock(callsMutex);
        device = handle.load();
        ++callsInFlight;
    }
    // A destructor does the counting down, so it happens on every way out of call, an exception
    // included.
    struct EndOfCall {
        const CUart& uart;
        ~EndOfCall()
        {
            std::lock_guard lock(uart.callsMutex);
            if (--uart.callsInFlight == 0)
                uart.callsEnded.notify_all();
        }
    } endOfCall{*this};
    // The mutex is free here, so reads, writes and settings may overlap, and a close can begin
    // while they run.
    return call(device);
}

// Sends one setting in one of two ways. Directly, it calls the library on the caller's thread and
// returns its status. Aside, it posts the call and returns ZU_OK at once, so a refusal is known
// only through refused_; unchanged counts only there, and then nothing is posted.
template <typename... Params, typename... Args>
ZU_STATUS CUart::setOpenDevice(Aside kind, std::optional<Setting> setting, bool unchanged,
                               ZU_STATUS (*entryPoint)(ZU_HANDLE, Params...), Args... args)
{
    if (!sendingAside.load()) {
        const ZU_STATUS status = callOpenDevice(entryPoint, args...);
        tell(setting, line, status);
        return status;
    }
    if (!unchanged) {
        // Remembered now, because the device may be closed and another opened before the queue
        // gets to this call.
        const ZU_HANDLE posted = handle.load();
        // Everything is captured by value: the call runs after this method has returned, and line
        // may have changed by then. The refusal then reports the settings as they stood when this
        // call was posted.
        asideQueue->post(static_cast<int>(kind), [this, posted, setting, sent = line, entryPoint, args...] {
            withHandle([&](ZU_HANDLE device) {
                // A call for a device closed meanwhile goes nowhere, not to the next one opened.
                if (device == nullptr || device != posted)
                    return kNoDeviceOpen;
                const ZU_STATUS status =
                    entryPoint != nullptr ? entryPoint(device, args...) : kMissingEntryPoint;
                // Still counted as in flight, so CloseDevice waits for it.
                tell(setting, sent, status);
                return status;
            });
        });
    }
    return ZU_OK;
}

// Without a device there is nothing to refuse, and a lost one says so otherwise.
void CUart::tell(std::optional<Setting> setting, const LineSettings& sent, ZU_STATUS status) const
{
    // An absent setting means the caller wants no report, and without a callback there is nobody
    // to tell.
    if (setting && refused_ && status != ZU_OK && status != kNoDeviceOpen && status != ZU_DEVICE_LOST)
        refused_(*setting, sent, status);
}

// The direct way to an open device, also used in aside mode by SetBitMode and GetModemStatus. A
// closed channel is reported before a missing entry point.
template <typename... Params, typename... Args>
ZU_STATUS CUart::callOpenDevice(ZU_STATUS (*entryPoint)(ZU_HANDLE, Params...), Args... args) const
{
    return withHandle([&](ZU_HANDLE device) {
        if (device == nullptr)
            return kNoDeviceOpen;
        return entryPoint != nullptr ? entryPoint(device, args...) : kMissingEntryPoint;
    });
}

CUart::CUart()
{
    struct Resolution {
        const char* name;
        void (*store)(CUart&, void*);
    };
    // Pairs each exported name with the member that receives it; a new operation needs its line
    // here, or its entry point is never resolved.
    static constexpr Resolution kResolutionTable[] = {
        {"ZU_CreateDeviceInfoList", &storeEntryPoint<&CUart::fnCreateDeviceInfoList>},
        {"ZU_GetDeviceInfoList", &storeEntryPoint<&CUart::fnGetDeviceInfoList>},
        {"ZU_ListDevices", &storeEntryPoint<&CUart::fnListDevices>},
        {"ZU_GetQueueStatus", &storeEntryPoint<&CUart::fnGetQueueStatus>},
        {"ZU_OpenEx", &storeEntryPoint<&CUart::fnOpenEx>},
        {"ZU_ClrRts", &storeEntryPoint<&CUart::fnClrRts>},
        {"ZU_ClrDtr", &storeEntryPoint<&CUart::fnClrDtr>},
        {"ZU_SetRts", &storeEntryPoint<&CUart::fnSetRts>},
        {"ZU_SetDtr", &storeEntryPoint<&CUart::fnSetDtr>},
        {"ZU_SetBaudRate", &storeEntryPoint<&CUart::fnSetBaudRate>},
        {"ZU_SetDataCharacteristics", &storeEntryPoint<&CUart::fnSetDataCharacteristics>},
        {"ZU_SetFlowControl", &storeEntryPoint<&CUart::fnSetFlowControl>},
        {"ZU_Read", &storeEntryPoint<&CUart::fnRead>},
        {"ZU_Write", &storeEntryPoint<&CUart::fnWrite>},
        {"ZU_SetBitMode", &storeEntryPoint<&CUart::fnSetBitMode>},
        {"ZU_GetBitMode", &storeEntryPoint<&CUart::fnGetBitMode>},
        {"ZU_ResetDevice", &storeEntryPoint<&CUart::fnResetDevice>},
        {"ZU_SetLatencyTimer", &storeEntryPoint<&CUart::fnSetLatencyTimer>},
        {"ZU_GetLatencyTimer", &storeEntryPoint<&CUart::fnGetLatencyTimer>},
        {"ZU_Close", &storeEntryPoint<&CUart::fnClose>},
        {"ZU_GetModemStatus", &storeEntryPoint<&CUart::fnGetModemStatus>},
        {"ZU_SetBreakOn", &storeEntryPoint<&CUart::fnSetBreakOn>},
        {"ZU_SetBreakOff", &storeEntryPoint<&CUart::fnSetBreakOff>},
        {"ZU_AddPorts", &storeEntryPoint<&CUart::fnAddPorts>},
        {"ZU_GetOpenMessage", &storeEntryPoint<&CUart::fnGetOpenMessage>},
        {"", nullptr},
    };
    if (!libraryModule.isLoaded())
        return;
    // Looked up one by one, so a library that lacks a symbol loses only that operation and the
    // others keep working.
    for (const Resolution* entry = kResolutionTable; *entry->name != '\0'; ++entry)
        entry->store(*this, libraryModule.resolve(entry->name));
}

// Closes a device left open and waits for the calls that still use this object.
CUart::~CUart()
{
    CloseDevice();
}

// Replaces the list with what the library reports now and returns the count. The old list goes
// first, so any failure leaves an empty one, and indices from an earlier call must not be used
// again.
std::uint32_t CUart::EnumerateDevices()
{
    deviceList.reset();
    deviceCount = 0;
    if (fnCreateDeviceInfoList == nullptr || fnGetDeviceInfoList == nullptr)
        return 0;
    std::uint32_t listed = 0;
    fnCreateDeviceInfoList(&listed);
    if (listed == 0)
        return 0;
    // A failed allocation gives null instead of an exception and counts as no devices. The entries
    // start zeroed, so one the library leaves alone holds empty texts.
    std::unique_ptr<ZU_DEVICE_INFO[]> list(new (std::nothrow) ZU_DEVICE_INFO[listed]());
    if (!list)
        return 0;
    // Passed in as the room available and read back as the count filled. If 3 were listed and one
    // was unplugged in between, 2 comes back and deviceCount becomes 2.
    std::uint32_t filled = listed;
    fnGetDeviceInfoList(list.get(), &filled);
    // The library may report more than it was given room for; never index past what we hold.
    deviceCount = std::min(filled, listed);
    if (deviceCount != 0)
        deviceList = std::move(list);
    return deviceCount;
}

// Needs no open device, so it goes past the handle and the queue.
ZU_STATUS CUart::AddPorts(const char* names)
{
    return fnAddPorts != nullptr ? fnAddPorts(names) : kMissingEntryPoint;
}

std::uint32_t CUart::GetDeviceCount() const
{
    return deviceCount;
}

// The index refers to the last EnumerateDevices. The checks run before the library is called, so a
// refused open leaves a device already open as it was.
ZU_STATUS CUart::OpenDevice(std::uint32_t index)
{
    if (index >= deviceCount)
        return kIndexOutOfRange;
    if (IsOpen())
        return kAlreadyOpen;
    if (fnOpenEx == nullptr)
        return kMissingEntryPoint;
    // A failed open must leave the channel closed whatever the library wrote.
    ZU_HANDLE opened = nullptr;
    const ZU_STATUS status = fnOpenEx(deviceList[index].description, ZU_OPEN_BY_DESCRIPTION, &opened);
    if (status == ZU_OK) {
        // Set before the handle, which is what makes the channel count as open.
        openIndex = index;
        handle.store(opened);
    }
    return status;
}

OwnedText CUart::GetOpenMessage() const
{
    // Starts as an empty text, so a missing entry point gives "" and not null.
    char text[kOpenMessageSize] = "";
    if (fnGetOpenMessage != nullptr)
        fnGetOpenMessage(text, sizeof text);
    return copyField(text);
}

// Moves the open handle here and leaves from closed, so only one of the two can close it. This
// channel must be closed beforehand, since its handle is replaced, not closed. Line settings and
// the aside mode do not move along.
void CUart::TakeOpenDevice(CUart& from, std::uint32_t index)
{
    openIndex = index;
    handle.store(from.handle.exchange(nullptr));
}

// Set this before settings go aside, because the queue's thread reads refused_ without a lock.
// There the callback runs while its call still counts as in flight, so it must not call
// CloseDevice, which would wait for that very call.
void CUart::OnRefused(Refused refused)
{
    refused_ = std::move(refused);
}

// From here until the close, settings go through the queue. sent is what the device already has:
// with a baud rate of 9600 in it, SetBaudRate(9600) posts nothing, while SetBaudRate(115200) posts
// a call.
void CUart::SendSettingsAside(const LineSettings& sent)
{
    if (!asideQueue)
        asideQueue = std::make_unique<SettingQueue>();
    asideSent = sent;
    asideBreak = 0;
    // Set last, because setOpenDevice uses asideQueue as soon as this is true.
    sendingAside.store(true);
}

// Takes the handle, closes the device and returns once no call is in flight. A second close, or
// one racing with this, finds null and returns kNoDeviceOpen.
ZU_STATUS CUart::CloseDevice()
{
    std::unique_lock lock(callsMutex);
    // Only the thread that takes the handle closes it, so a handle is closed once, and no call
    // takes it afterwards.
    const ZU_HANDLE device = handle.exchange(nullptr);
    if (device == nullptr)
        return kNoDeviceOpen;
    // The calls that took it before (a setting from the UI thread while the receive worker closes
    // after a failed read) end first. A network port's setting may wait a second for its server,
    // though: that library waits for the calls itself and has such a wait give up, so it closes
    // first.
    const bool closeFirst = sendingAside.exchange(false);
    if (closeFirst)
        asideQueue->drop();
    else
        callsEnded.wait(lock, [this] { return callsInFlight == 0; });
    // A call needs this mutex to count itself out, so holding it during fnClose would block the
    // calls that the library waits for.
    lock.unlock();
    const ZU_STATUS status = fnClose != nullptr ? fnClose(device) : kMissingEntryPoint;
    lock.lock();
    // After closing first, this is the wait for the calls that were using the device. It also
    // covers calls that came meanwhile and found null.
    callsEnded.wait(lock, [this] { return callsInFlight == 0; });
    return status;
}

int CUart::IsOpen() const
{
    return handle.load() != nullptr ? 1 : 0;
}

// index is written even when the channel is closed and then names the device opened last; the
// return value tells whether one is open.
int CUart::GetOpenIndex(std::uint32_t& index) const
{
    index = openIndex;
    return IsOpen();
}

std::uint32_t CUart::GetLocationId(std::uint32_t index) const
{
    return index < deviceCount ? deviceList[index].locationId : 0;
}

// Null means an index outside the list, while a device without a serial number gives an empty
// text.
OwnedText CUart::GetSerialNumber(std::uint32_t index) const
{
    return index < deviceCount ? copyField(deviceList[index].serialNumber) : nullptr;
}

OwnedText CUart::GetDescription(std::uint32_t index) const
{
    return index < deviceCount ? copyField(deviceList[index].description) : nullptr;
}

// An index outside the list gets the channel count of an unknown chip, so the caller always has a
// usable number.
std::uint32_t CUart::GetChannelCount(std::uint32_t index) const
{
    return index < deviceCount ? zuChipType(deviceList[index].type).channels : kZuUnknownChipType.channels;
}

OwnedText CUart::GetTypeName(std::uint32_t index) const
{
    return index < deviceCount ? copyText(zuChipType(deviceList[index].type).model) : nullptr;
}

bool CUart::IsNetworkPort(std::uint32_t index) const
{
    return index < deviceCount && deviceList[index].type == ZU_TYPE_QN1000;
}

// The rate is recorded even when no device is open or the library refuses it, so GetLineSettings
// tells what was asked for. The other line setters do the same.
ZU_STATUS CUart::SetBaudRate(std::uint32_t rate)
{
    line.baudRate = rate;
    // exchange stores the new rate and gives the old one, so comparing and remembering are a
    // single step.
    const bool unchanged = std::exchange(asideSent.baudRate, rate) == rate;
    return setOpenDevice(Aside::BaudRate, Setting::BaudRate, unchanged, fnSetBaudRate, rate);
}

// The library takes the three together, so each setter sends the other two as last recorded.
ZU_STATUS CUart::sendDataCharacteristics(Setting setting)
{
    // Compared before the three assignments below, which would otherwise make every call look
    // unchanged.
    const bool unchanged = asideSent.wordLength == line.wordLength && asideSent.stopBits == line.stopBits &&
                           asideSent.parity == line.parity;
    asideSent.wordLength = line.wordLength;
    asideSent.stopBits = line.stopBits;
    asideSent.parity = line.parity;
    // All three settings share one kind, so a later call may replace a waiting one without losing
    // anything: it carries the current value of each. A refusal names the setter called last.
    return setOpenDevice(Aside::DataCharacteristics, setting, unchanged, fnSetDataCharacteristics,
                         line.wordLength, line.stopBits, line.parity);
}

ZU_STATUS CUart::SetDataBits(std::uint8_t code)
{
    line.wordLength = code;
    return sendDataCharacteristics(Setting::DataBits);
}

ZU_STATUS CUart::SetStopBits(std::uint8_t code)
{
    line.stopBits = code;
    return sendDataCharacteristics(Setting::StopBits);
}

ZU_STATUS CUart::SetParity(std::uint8_t code)
{
    line.parity = code;
    return sendDataCharacteristics(Setting::Parity);
}

ZU_STATUS CUart::SetFlowControl(std::uint16_t code)
{
    line.flowControl = code;
    const bool unchanged = std::exchange(asideSent.flowControl, code) == code;
    return setOpenDevice(Aside::FlowControl, Setting::FlowControl, unchanged, fnSetFlowControl, code,
                         kXoffChar, kXonChar);
}

ZU_STATUS CUart::SetRts(std::uint32_t on)
{
    line.rts = on;
    const bool unchanged = std::exchange(asideSent.rts, on) == on;
    // Switching on and off are separate entry points under one kind, so of several waiting changes
    // only the last level is sent.
    return setOpenDevice(Aside::Rts, Setting::Rts, unchanged, on != 0 ? fnSetRts : fnClrRts);
}

ZU_STATUS CUart::SetDtr(std::uint32_t on)
{
    line.dtr = on;
    const bool unchanged = std::exchange(asideSent.dtr, on) == on;
    return setOpenDevice(Aside::Dtr, Setting::Dtr, unchanged, on != 0 ? fnSetDtr : fnClrDtr);
}

// Goes directly even in aside mode, so the caller waits for the library and gets its real status;
// refused_ is not told.
ZU_STATUS CUart::SetBitMode(std::uint8_t mask, std::uint8_t mode)
{
    bitMask = mask;
    bitMode = mode;
    return callOpenDevice(fnSetBitMode, bitMask, bitMode);
}

ZU_STATUS CUart::GetModemStatus(std::uint32_t& lines) const
{
    // The library writes to a local, so after a failure the caller sees 0 and not a value left
    // half done.
    std::uint32_t seen = 0;
    const ZU_STATUS status = callOpenDevice(fnGetModemStatus, &seen);
    lines = status == ZU_OK ? seen : 0;
    return status;
}

ZU_STATUS CUart::SetBreak(std::uint32_t on)
{
    // Kept apart from LineSettings, so a break is neither saved nor brought back with the other
    // settings.
    const bool unchanged = std::exchange(asideBreak, on) == on;
    // A break that did not start is not refused again as it ends.
    const std::optional<Setting> setting = on != 0 ? std::optional(Setting::Break) : std::nullopt;
    return setOpenDevice(Aside::Break, setting, unchanged, on != 0 ? fnSetBreakOn : fnSetBreakOff);
}

CUart::LineSettings CUart::GetLineSettings() const
{
    return line;
}

// Applies saved settings one step after another and checks stop before each, so a caller that
// gives up waits for one step at most. Statuses are not returned; refusals reach refused_.
void CUart::SetLineSettings(const LineSettings& settings, const std::atomic<bool>& stop)
{
    // Only recorded here: the SetParity step sends all three data characteristics in one call,
    // which saves two trips to the device.
    line.wordLength = settings.wordLength;
    line.stopBits = settings.stopBits;
    const std::function<ZU_STATUS()> steps[] = {
        [&] { return SetBaudRate(settings.baudRate); }, [&] { return SetFlowControl(settings.flowControl); },
        [&] { return SetParity(settings.parity); },     [&] { return SetRts(settings.rts); },
        [&] { return SetDtr(settings.dtr); },
    };
    for (const auto& step : steps) {
        if (stop.load())
            return;
        step();
    }
}

// Asks how many bytes are waiting and reads no more than that, so it does not wait for bytes to
// come. ZU_OK with bytesRead at 0 means that nothing had arrived.
ZU_STATUS CUart::Read(void* buffer, std::uint32_t capacity, std::uint32_t& bytesRead)
{
    bytesRead = 0;
    if (fnGetQueueStatus == nullptr)
        return kMissingEntryPoint;
    // Both library calls run under one count and one handle, so the query and the read concern the
    // same device.
    return withHandle([&](ZU_HANDLE device) {
        std::uint32_t waiting = 0;
        const ZU_STATUS status = fnGetQueueStatus(device, &waiting);
        // A failed query is a failed channel even if the library wrote a count anyway.
        if (status != ZU_OK || waiting == 0)
            return status;
        if (fnRead == nullptr)
            return kMissingEntryPoint;
        // With 300 bytes waiting and room for 256, this reads 256 and leaves 44 for the next call.
        return fnRead(device, buffer, std::min(waiting, capacity), &bytesRead);
    });
}

// bytesWritten is cleared first, so it is 0 when the entry point is missing. Otherwise the count
// and the status are the library's own, and the caller must compare the count with length.
ZU_STATUS CUart::Write(const void* bytes, std::uint32_t length, std::uint32_t& bytesWritten)
{
    bytesWritten = 0;
    if (fnWrite == nullptr)
        return kMissingEntryPoint;
    return withHandle([&](ZU_HANDLE device) { return fnWrite(device, bytes, length, &bytesWritten); });
}
