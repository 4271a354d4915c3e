// SPDX-License-Identifier: MIT
// Bad arguments of every kind get a status, never a crash, and leave the open channel working.
#include "ZUkqio.h"

#include <QtTest>

#include <cstring>
#include <functional>

namespace {

// The two handles that the argument rows draw on. Qt Test builds the rows before init() runs, so a
// row's lambda cannot capture a handle and gets this struct as a parameter when it is called.
struct Handles {
    ZU_HANDLE open = nullptr;
    ZU_HANDLE closed = nullptr;
};

using Call = std::function<ZU_STATUS(const Handles&)>;
using HandleCall = std::function<ZU_STATUS(ZU_HANDLE)>;

// Somewhere for the calls to write. The lambdas capture nothing, so these need static storage; no
// test looks at the values left here, and the address of u32 also serves badHandle() as a pointer
// that is not a handle.
uint32_t u32 = 0;
uint8_t u8 = 0;
char buffer[16] = {};
ZU_HANDLE handleOut = nullptr;
ZU_DEVICE_INFO records[4] = {};

} // namespace

// QTest::addColumn and QFETCH need both function types known to the meta-type system, and the
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(HandleCall)

class DriverArguments : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void badArgument_data();
    void badArgument();
    void badHandle_data();
    void badHandle();

private:
    // Filled by init() and nulled by cleanup(), so no row sees the handles of the one before.
    Handles handles_;
};

// Qt Test runs this before every data row, so each bad call meets a channel that was opened
// afresh.
void DriverArguments::init()
{
    // Set before the opens, which look for their two descriptions among the simulated devices.
    qputenv("ZUKQIO_SIMULATE", "single,dual");
    QCOMPARE(ZU_OpenEx("QL-1500", ZU_OPEN_BY_DESCRIPTION, &handles_.open), ZU_STATUS(ZU_OK));
    QCOMPARE(ZU_OpenEx("QL-2600 A", ZU_OPEN_BY_DESCRIPTION, &handles_.closed), ZU_STATUS(ZU_OK));
    // Closed at once, but the value is kept: the "close twice" row and badHandle() need a handle
    // that used to be valid.
    QCOMPARE(ZU_Close(handles_.closed), ZU_STATUS(ZU_OK));
}

void DriverArguments::cleanup()
{
    ZU_Close(handles_.open);
    handles_ = {};
}

// Each row has one thing wrong and the rest plausible, so the expected status can be put down to
// that one argument. The exception is "codes 255", where all three codes are out of range.
void DriverArguments::badArgument_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<ZU_STATUS>("expected");
    // Typed as ZU_STATUS because Qt Test wants streamed data to have exactly the column's type;
    // the ZU_STATUS(...) casts in the other rows serve the same end.
    const ZU_STATUS invalid = ZU_INVALID_PARAMETER;
    // Static, since a lambda without captures uses it after this function has returned. The text
    // is 73 characters, so no NUL falls in the first 64 bytes, and it begins with the name of a
    // real device: a lookup that compared just a prefix would find QL-1500 instead of nothing.
    static const char unterminated[80] =
        "QL-1500 and then more than sixty-four bytes without any terminating NUL!!";
    static_assert(sizeof unterminated > 64);

    QTest::newRow("create null count")
        << Call([](auto&) { return ZU_CreateDeviceInfoList(nullptr); }) << invalid;
    QTest::newRow("get null list") << Call([](auto&) { return ZU_GetDeviceInfoList(nullptr, &u32); })
                                   << invalid;
    QTest::newRow("get null count") << Call([](auto&) { return ZU_GetDeviceInfoList(records, nullptr); })
                                    << invalid;
    QTest::newRow("list null count") << Call([](auto&) { return ZU_ListDevices(nullptr, nullptr, 0); })
                                     << invalid;
    QTest::newRow("list unknown flags")
        << Call([](auto&) { return ZU_ListDevices(&u32, nullptr, 0x40); }) << ZU_STATUS(ZU_NOT_SUPPORTED);
    // The rows with a bad flag or a null output name channel B, which init() leaves closed, so
    // ZU_DEVICE_BUSY cannot hide the status under test.
    QTest::newRow("open null handle out")
        << Call([](auto&) { return ZU_OpenEx("QL-2600 B", ZU_OPEN_BY_DESCRIPTION, nullptr); }) << invalid;
    QTest::newRow("open null description")
        << Call([](auto&) { return ZU_OpenEx(nullptr, ZU_OPEN_BY_DESCRIPTION, &handleOut); }) << invalid;
    QTest::newRow("open null serial")
        << Call([](auto&) { return ZU_OpenEx(nullptr, ZU_OPEN_BY_SERIAL_NUMBER, &handleOut); }) << invalid;
    QTest::newRow("open flag 0") << Call([](auto&) { return ZU_OpenEx("QL-2600 B", 0, &handleOut); })
                                 << invalid;
    QTest::newRow("open flag 3") << Call([](auto&) { return ZU_OpenEx("QL-2600 B", 3, &handleOut); })
                                 << invalid;
    QTest::newRow("open unknown description")
        << Call([](auto&) { return ZU_OpenEx("QL-2600 Z", ZU_OPEN_BY_DESCRIPTION, &handleOut); })
        << ZU_STATUS(ZU_DEVICE_NOT_FOUND);
    QTest::newRow("open unterminated description")
        << Call([](auto&) { return ZU_OpenEx(unterminated, ZU_OPEN_BY_DESCRIPTION, &handleOut); })
        << ZU_STATUS(ZU_DEVICE_NOT_FOUND);
    // For a location the number itself travels in the pointer argument; it is not the address of
    // anything.
    QTest::newRow("open unknown location") << Call([](auto&) {
        return ZU_OpenEx(reinterpret_cast<void*>(0x9999), ZU_OPEN_BY_LOCATION, &handleOut);
    }) << ZU_STATUS(ZU_DEVICE_NOT_FOUND);
    // init() still holds this channel, so a second open has to report it busy rather than share
    // it.
    QTest::newRow("open twice") << Call([](auto&) {
        return ZU_OpenEx("QL-1500", ZU_OPEN_BY_DESCRIPTION, &handleOut);
    }) << ZU_STATUS(ZU_DEVICE_BUSY);
    // init() made the first close, so this one is the second.
    QTest::newRow("close twice") << Call([](const Handles& h) { return ZU_Close(h.closed); })
                                 << ZU_STATUS(ZU_INVALID_HANDLE);
    QTest::newRow("queue null count")
        << Call([](const Handles& h) { return ZU_GetQueueStatus(h.open, nullptr); }) << invalid;
    // The length is 1 and not 0, so that the null buffer really matters to the call.
    QTest::newRow("read null buffer")
        << Call([](const Handles& h) { return ZU_Read(h.open, nullptr, 1, &u32); }) << invalid;
    QTest::newRow("read null count") << Call([](const Handles& h) {
        return ZU_Read(h.open, buffer, 1, nullptr);
    }) << invalid;
    QTest::newRow("write null buffer")
        << Call([](const Handles& h) { return ZU_Write(h.open, nullptr, 1, &u32); }) << invalid;
    QTest::newRow("write null count")
        << Call([](const Handles& h) { return ZU_Write(h.open, buffer, 1, nullptr); }) << invalid;
    QTest::newRow("get bit mode null")
        << Call([](const Handles& h) { return ZU_GetBitMode(h.open, nullptr); }) << invalid;
    QTest::newRow("modem status null")
        << Call([](const Handles& h) { return ZU_GetModemStatus(h.open, nullptr); }) << invalid;
    QTest::newRow("open message null")
        << Call([](const Handles&) { return ZU_GetOpenMessage(nullptr, 8); }) << invalid;
    QTest::newRow("get latency null")
        << Call([](const Handles& h) { return ZU_GetLatencyTimer(h.open, nullptr); }) << invalid;
    QTest::newRow("latency 0") << Call([](const Handles& h) { return ZU_SetLatencyTimer(h.open, 0); })
                               << invalid;
    // A bad rate has a status of its own, unlike the other settings, which answer
    // ZU_INVALID_PARAMETER.
    QTest::newRow("baud 0") << Call([](const Handles& h) { return ZU_SetBaudRate(h.open, 0); })
                            << ZU_STATUS(ZU_INVALID_BAUD_RATE);
    QTest::newRow("baud 12000001") << Call([](const Handles& h) { return ZU_SetBaudRate(h.open, 12000001); })
                                   << ZU_STATUS(ZU_INVALID_BAUD_RATE);
    // The largest uint32_t, where arithmetic on the rate that adds or multiplies would wrap round
    // to a small number.
    QTest::newRow("baud max") << Call([](const Handles& h) { return ZU_SetBaudRate(h.open, 0xffffffffu); })
                              << ZU_STATUS(ZU_INVALID_BAUD_RATE);
    // The codes are word length, stop bits and parity, in that order. Three rows spoil one
    // position each and leave zeros in the others; the fourth spoils all of them.
    QTest::newRow("word length 4") << Call([](const Handles& h) {
        return ZU_SetDataCharacteristics(h.open, 4, 0, 0);
    }) << invalid;
    QTest::newRow("stop bits 3") << Call([](const Handles& h) {
        return ZU_SetDataCharacteristics(h.open, 0, 3, 0);
    }) << invalid;
    QTest::newRow("parity 5") << Call([](const Handles& h) {
        return ZU_SetDataCharacteristics(h.open, 0, 0, 5);
    }) << invalid;
    QTest::newRow("codes 255") << Call([](const Handles& h) {
        return ZU_SetDataCharacteristics(h.open, 255, 255, 255);
    }) << invalid;
    QTest::newRow("flow 4") << Call([](const Handles& h) {
        return ZU_SetFlowControl(h.open, 4, 0x13, 0x11);
    }) << invalid;
    QTest::newRow("bit mode 2") << Call([](const Handles& h) { return ZU_SetBitMode(h.open, 7, 2); })
                                << ZU_STATUS(ZU_NOT_SUPPORTED);
}

// Runs one row, then asks the same open channel for its queue, which shows that the refused call
// neither closed it nor left bytes behind.
void DriverArguments::badArgument()
{
    QFETCH(Call, call);
    QFETCH(ZU_STATUS, expected);
    QCOMPARE(call(handles_), expected);
    // Starts at 1, so the comparison with 0 also proves that the call wrote the count.
    uint32_t queued = 1;
    QCOMPARE(ZU_GetQueueStatus(handles_.open, &queued), ZU_STATUS(ZU_OK));
    QCOMPARE(queued, 0u);
}

// There is no expected column: every row must give ZU_INVALID_HANDLE. The other arguments are in
// order, so the handle is the one thing to refuse.
void DriverArguments::badHandle_data()
{
    QTest::addColumn<HandleCall>("call");
    QTest::newRow("close") << HandleCall([](ZU_HANDLE h) { return ZU_Close(h); });
    QTest::newRow("queue status") << HandleCall([](ZU_HANDLE h) { return ZU_GetQueueStatus(h, &u32); });
    QTest::newRow("read") << HandleCall([](ZU_HANDLE h) { return ZU_Read(h, buffer, sizeof buffer, &u32); });
    QTest::newRow("write") << HandleCall(
        [](ZU_HANDLE h) { return ZU_Write(h, buffer, sizeof buffer, &u32); });
    QTest::newRow("baud") << HandleCall([](ZU_HANDLE h) { return ZU_SetBaudRate(h, 9600); });
    QTest::newRow("data") << HandleCall([](ZU_HANDLE h) { return ZU_SetDataCharacteristics(h, 0, 0, 0); });
    QTest::newRow("flow") << HandleCall([](ZU_HANDLE h) { return ZU_SetFlowControl(h, 0, 0x13, 0x11); });
    QTest::newRow("set rts") << HandleCall([](ZU_HANDLE h) { return ZU_SetRts(h); });
    QTest::newRow("clr rts") << HandleCall([](ZU_HANDLE h) { return ZU_ClrRts(h); });
    QTest::newRow("set dtr") << HandleCall([](ZU_HANDLE h) { return ZU_SetDtr(h); });
    QTest::newRow("clr dtr") << HandleCall([](ZU_HANDLE h) { return ZU_ClrDtr(h); });
    QTest::newRow("set bit mode") << HandleCall([](ZU_HANDLE h) { return ZU_SetBitMode(h, 7, 1); });
    QTest::newRow("get bit mode") << HandleCall([](ZU_HANDLE h) { return ZU_GetBitMode(h, &u8); });
    QTest::newRow("reset") << HandleCall([](ZU_HANDLE h) { return ZU_ResetDevice(h); });
    QTest::newRow("set latency") << HandleCall([](ZU_HANDLE h) { return ZU_SetLatencyTimer(h, 16); });
    QTest::newRow("get latency") << HandleCall([](ZU_HANDLE h) { return ZU_GetLatencyTimer(h, &u8); });
    QTest::newRow("modem status") << HandleCall([](ZU_HANDLE h) { return ZU_GetModemStatus(h, &u32); });
    QTest::newRow("break on") << HandleCall([](ZU_HANDLE h) { return ZU_SetBreakOn(h); });
    QTest::newRow("break off") << HandleCall([](ZU_HANDLE h) { return ZU_SetBreakOff(h); });
}

void DriverArguments::badHandle()
{
    QFETCH(HandleCall, call);
    // Null, a handle already closed, an arbitrary number, and the address of readable memory that
    // is not a handle. Code that followed the pointer before checking it could crash on the third
    // or take foreign bytes for a channel on the fourth.
    const ZU_HANDLE garbage[] = {nullptr, handles_.closed, reinterpret_cast<ZU_HANDLE>(0xdeadbeef),
                                 reinterpret_cast<ZU_HANDLE>(&u32)};
    for (const ZU_HANDLE handle : garbage)
        QCOMPARE(call(handle), ZU_STATUS(ZU_INVALID_HANDLE));
}

QTEST_GUILESS_MAIN(DriverArguments)
#include "tst_driverarguments.moc"
