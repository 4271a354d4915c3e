// SPDX-License-Identifier: MIT
#include "FakeLibrary.h"
#include "LibraryModule.h"
#include "Uart.h"

#include <QCoreApplication>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

using Calls = std::vector<std::string>;
using Setter = ZU_STATUS (*)(CUart&);
// QTest keeps table columns as variants, so a type needs this declaration before addColumn and
// QFETCH can carry it.
Q_DECLARE_METATYPE(Calls)
Q_DECLARE_METATYPE(Setter)

namespace {

// This and kIndexOutOfRange have the same value, so a status alone does not tell the two refusals
// apart; the recorded calls and the open state add what is missing.
constexpr ZU_STATUS kNoDeviceOpen = 2;
constexpr ZU_STATUS kIndexOutOfRange = 2;
constexpr ZU_STATUS kAlreadyOpen = 18;

// Null text becomes a null QByteArray, which compares equal to an empty one. Tests that expect no
// text at all therefore check the pointer with QVERIFY instead of going through here.
QByteArray text(const OwnedText& owned)
{
    return owned ? QByteArray(owned.get()) : QByteArray();
}

} // namespace

// Checks CUart against the recording library. A test scripts what the library answers through
// fake, calls the channel, then compares the returned status, the output arguments and the calls
// the library recorded. QTest runs init() before each test function and again for each data row,
// so scripts and call logs do not carry over. A test makes its channel in its own body, after
// init() has chosen the library by way of the environment.
class TestUart : public QObject {
    Q_OBJECT

private slots:
    void init();
    void defaultLibraryPathIsInTheProgramsLibraryFolder();
    void libraryModuleOwnsOneLoad();
    void entryPointsResolveInTableOrder();
    void enumerationReplacesTheList();
    void enumerationTakesTheFilledCount_data();
    void enumerationTakesTheFilledCount();
    void queriesByTypeCode_data();
    void queriesByTypeCode();
    void textsAreCopiedWithinTheirFields();
    void queriesOutOfRange_data();
    void queriesOutOfRange();
    void openOutOfRangeCallsNothing_data();
    void openOutOfRangeCallsNothing();
    void openAndCloseLifecycle();
    void failedOpenKeepsTheOpenIndex();
    void setters_data();
    void setters();
    void dataCharacteristicsTravelTogether();
    void modemStatusOnlyFromASuccessfulLook_data();
    void modemStatusOnlyFromASuccessfulLook();
    void read_data();
    void read();
    void write_data();
    void write();
    void concurrentClosesCloseOnce();
    void settingsSentAside();
    void missingEntryPointsAreNeverCalled_data();
    void missingEntryPointsAreNeverCalled();

private:
    // A channel on the full fake with the scripted devices listed and the first one open.
    void openFirst(CUart& uart);

    // Owns the loaded library that fake points into, so fake must not be used once this is
    // released.
    std::unique_ptr<FakeLibrary> fullLibrary;
    FakeDriver* fake = nullptr;
};

void TestUart::init()
{
    // The new object is built before the old one is released, so the library may stay in memory
    // throughout. The clean state comes from the reset() in the FakeLibrary constructor, not from
    // loading again.
    fullLibrary = std::make_unique<FakeLibrary>(FAKE_LIBRARY);
    fake = fullLibrary->driver();
    // When a check in init() fails, QTest skips the test function, so the tests use fake without a
    // null check.
    QVERIFY(fake != nullptr);
    // The records share type and serial number and differ in location and description, so a test
    // can tell by those two which record was used.
    fake->devices = {makeDevice(7, 0x1011, "QB0001", "Quarn Board A"),
                     makeDevice(7, 0x1012, "QB0001", "Quarn Board B")};
}

// A failing check returns from this helper only; the caller goes on, though QTest has already
// marked the test as failed.
void TestUart::openFirst(CUart& uart)
{
    QCOMPARE(uart.EnumerateDevices(), std::uint32_t(fake->devices.size()));
    QCOMPARE(uart.OpenDevice(0), ZU_STATUS(ZU_OK));
    // Drops the calls made by listing and opening, so that a test compares just those it causes
    // itself.
    fake->takeCalls();
}

void TestUart::defaultLibraryPathIsInTheProgramsLibraryFolder()
{
    // init() has set this variable, so it has to be out of the way for the default path to show.
    const QByteArray chosen = qgetenv("ZUKQIO_LIBRARY");
    qunsetenv("ZUKQIO_LIBRARY");
    const QString path = QString::fromStdString(LibraryModule::driverLibraryPath());
    // Put back before the first comparison, because a failing QCOMPARE leaves the function at
    // once.
    qputenv("ZUKQIO_LIBRARY", chosen);
    QCOMPARE(path,
             QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../lib/quarnterm/libZUkqio.so"));
    // The tests sit in the program's folder, so the build tree's library is where the program looks.
    QVERIFY(QFile::exists(path));
}

void TestUart::libraryModuleOwnsOneLoad()
{
    // The suffix is joined to the macro by literal concatenation, so FAKE_LIBRARY has to be a
    // string literal.
    LibraryModule missing(FAKE_LIBRARY ".missing");
    QVERIFY(!missing.isLoaded());
    QVERIFY(!missing.resolve("ZU_Close"));
    LibraryModule loaded(FAKE_LIBRARY);
    QVERIFY(loaded.resolve("ZU_Close"));
    QVERIFY(!loaded.resolve("ZU_NoSuchEntry"));
    LibraryModule moved(std::move(loaded));
    // The moved-from object is looked at on purpose: it must count as unloaded, or two objects
    // would own the same load.
    QVERIFY(!loaded.isLoaded());
    QVERIFY(moved.resolve("ZU_Close"));
    // Move assignment on to an object whose own load failed; it must take over the load and
    // resolve as the source did.
    missing = std::move(moved);
    QVERIFY(missing.resolve("ZU_Close"));
}

void TestUart::entryPointsResolveInTableOrder()
{
    CUart uart;
    // The order counts as well as the names. An entry point added to the channel's lookups, or
    // moved among them, has to be added or moved here too.
    const Calls expected = {"ZU_CreateDeviceInfoList",
                            "ZU_GetDeviceInfoList",
                            "ZU_ListDevices",
                            "ZU_GetQueueStatus",
                            "ZU_OpenEx",
                            "ZU_ClrRts",
                            "ZU_ClrDtr",
                            "ZU_SetRts",
                            "ZU_SetDtr",
                            "ZU_SetBaudRate",
                            "ZU_SetDataCharacteristics",
                            "ZU_SetFlowControl",
                            "ZU_Read",
                            "ZU_Write",
                            "ZU_SetBitMode",
                            "ZU_GetBitMode",
                            "ZU_ResetDevice",
                            "ZU_SetLatencyTimer",
                            "ZU_GetLatencyTimer",
                            "ZU_Close",
                            "ZU_GetModemStatus",
                            "ZU_SetBreakOn",
                            "ZU_SetBreakOff"};
    QCOMPARE(fake->resolved, expected);
    // Making a channel looks the functions up but must not call one.
    QVERIFY(fake->calls.empty());
}

void TestUart::enumerationReplacesTheList()
{
    CUart uart;
    QCOMPARE(uart.EnumerateDevices(), 2u);
    QCOMPARE(text(uart.GetDescription(1)), QByteArray("Quarn Board B"));

    fake->devices = {makeDevice(5, 0x2001, "S1", "Single")};
    QCOMPARE(uart.EnumerateDevices(), 1u);
    QCOMPARE(uart.GetDeviceCount(), 1u);
    QCOMPARE(text(uart.GetDescription(0)), QByteArray("Single"));
    // The list went from two records to one. Index 1 must now answer 0, not the 0x1012 left from
    // the first enumeration.
    QCOMPARE(uart.GetLocationId(1), 0u);

    fake->devices.clear();
    QCOMPARE(uart.EnumerateDevices(), 0u);
    QCOMPARE(uart.GetDeviceCount(), 0u);
    QVERIFY(!uart.GetDescription(0));
    QCOMPARE(uart.EnumerateDevices(), 0u);

    fake->devices = {makeDevice(6, 0x3001, "D1", "Dual A"), makeDevice(6, 0x3002, "D1", "Dual B")};
    QCOMPARE(uart.EnumerateDevices(), 2u);
    QCOMPARE(uart.GetLocationId(1), 0x3002u);
    // Five enumerations give five create calls, but the list is fetched three times: for 2, 1 and
    // 2 devices. The two enumerations that found nothing stop after the create call.
    const Calls expected = {"ZU_CreateDeviceInfoList", "ZU_GetDeviceInfoList(2)", "ZU_CreateDeviceInfoList",
                            "ZU_GetDeviceInfoList(1)", "ZU_CreateDeviceInfoList", "ZU_CreateDeviceInfoList",
                            "ZU_CreateDeviceInfoList", "ZU_GetDeviceInfoList(2)"};
    QCOMPARE(fake->takeCalls(), expected);
}

void TestUart::enumerationTakesTheFilledCount_data()
{
    QTest::addColumn<int>("reported");
    QTest::addColumn<std::uint32_t>("expected");
    QTest::newRow("all filled") << 2 << 2u;
    QTest::newRow("list shrank") << 1 << 1u;
    // Room is made for the two devices announced, so a reported 500 has to be cut to 2; taking it
    // as it is would have later queries read past the records.
    QTest::newRow("more than room") << 500 << 2u;
    QTest::newRow("none") << 0 << 0u;
}

void TestUart::enumerationTakesTheFilledCount()
{
    QFETCH(int, reported);
    QFETCH(std::uint32_t, expected);
    fake->reportedCount = std::uint32_t(reported);
    CUart uart;
    QCOMPARE(uart.EnumerateDevices(), expected);
    QCOMPARE(uart.GetDeviceCount(), expected);
    for (std::uint32_t index = 0; index < expected; ++index)
        QCOMPARE(uart.GetLocationId(index), fake->devices[index].locationId);
    // The index equal to the count is the first one outside. With 1 reported of 2 devices, index 1
    // had a record in the library, yet the channel must treat it as absent in queries and in
    // opening.
    QCOMPARE(uart.GetLocationId(expected), 0u);
    QVERIFY(!uart.GetTypeName(expected));
    QCOMPARE(uart.OpenDevice(expected), kIndexOutOfRange);
}

// Codes without a model name, such as 2, 3 and 10, are expected to give UNKNOWN and one channel.
// Code 4 and code 6 have two channels, code 7 has four.
void TestUart::queriesByTypeCode_data()
{
    QTest::addColumn<std::uint32_t>("type");
    QTest::addColumn<std::uint32_t>("channels");
    QTest::addColumn<QByteArray>("model");
    QTest::newRow("0") << 0u << 1u << QByteArray("QL-1000");
    QTest::newRow("1") << 1u << 1u << QByteArray("QL-1100");
    QTest::newRow("2") << 2u << 1u << QByteArray("UNKNOWN");
    QTest::newRow("3") << 3u << 1u << QByteArray("UNKNOWN");
    QTest::newRow("4") << 4u << 2u << QByteArray("QL-2400");
    QTest::newRow("5") << 5u << 1u << QByteArray("QL-1500");
    QTest::newRow("6") << 6u << 2u << QByteArray("QL-2600");
    QTest::newRow("7") << 7u << 4u << QByteArray("QL-4700");
    QTest::newRow("8") << 8u << 1u << QByteArray("QL-1800");
    QTest::newRow("9") << 9u << 1u << QByteArray("QN-1000");
    QTest::newRow("10") << 10u << 1u << QByteArray("UNKNOWN");
    // The largest 32-bit value would land far outside a table if the code were used as an index
    // without a range check.
    QTest::newRow("huge") << 0xFFFFFFFFu << 1u << QByteArray("UNKNOWN");
}

void TestUart::queriesByTypeCode()
{
    QFETCH(std::uint32_t, type);
    QFETCH(std::uint32_t, channels);
    QFETCH(QByteArray, model);
    fake->devices = {makeDevice(type, 0x4001, "X", "Device")};
    CUart uart;
    QCOMPARE(uart.EnumerateDevices(), 1u);
    QCOMPARE(uart.GetChannelCount(0), channels);
    QCOMPARE(text(uart.GetTypeName(0)), model);
}

void TestUart::textsAreCopiedWithinTheirFields()
{
    // Fields filled to the last byte with no terminator, followed by more text.
    ZU_DEVICE_INFO full{};
    full.locationId = 0x5001;
    std::memset(full.serialNumber, 'S', sizeof full.serialNumber);
    std::memset(full.description, 'D', sizeof full.description);
    // No byte of this is zero, so it cannot end a text that runs on into it by accident.
    full.reserved = 0x41414141;
    fake->devices = {full, full};
    CUart uart;
    QCOMPARE(uart.EnumerateDevices(), 2u);
    // The text must be exactly as long as the field. Since text() reads up to a terminator, the
    // copy has to supply the one the field lacks.
    QCOMPARE(text(uart.GetSerialNumber(0)), QByteArray(sizeof full.serialNumber, 'S'));
    QCOMPARE(text(uart.GetDescription(1)), QByteArray(sizeof full.description, 'D'));
    QCOMPARE(uart.GetLocationId(1), 0x5001u);
}

void TestUart::queriesOutOfRange_data()
{
    QTest::addColumn<int>("listed");
    QTest::addColumn<std::uint32_t>("index");
    QTest::newRow("empty list, 0") << 0 << 0u;
    QTest::newRow("empty list, huge") << 0 << 0xFFFFFFFFu;
    QTest::newRow("count") << 2 << 2u;
    QTest::newRow("beyond count") << 2 << 3u;
}

void TestUart::queriesOutOfRange()
{
    QFETCH(int, listed);
    QFETCH(std::uint32_t, index);
    // Shortens the list from init(): 0 leaves it empty, 2 leaves it as it was.
    fake->devices.resize(listed);
    CUart uart;
    QCOMPARE(uart.EnumerateDevices(), std::uint32_t(listed));
    QCOMPARE(uart.GetLocationId(index), 0u);
    QVERIFY(!uart.GetSerialNumber(index));
    QVERIFY(!uart.GetDescription(index));
    // Unlike the location, which falls back to 0, and the texts, which fall back to null, an
    // unknown device counts as having one channel.
    QCOMPARE(uart.GetChannelCount(index), 1u);
    QVERIFY(!uart.GetTypeName(index));
}

void TestUart::openOutOfRangeCallsNothing_data()
{
    QTest::addColumn<std::uint32_t>("index");
    QTest::newRow("count") << 2u;
    QTest::newRow("beyond") << 3u;
    QTest::newRow("huge") << 0xFFFFFFFFu;
}

void TestUart::openOutOfRangeCallsNothing()
{
    QFETCH(std::uint32_t, index);
    CUart uart;
    QCOMPARE(uart.EnumerateDevices(), 2u);
    // Without the enumeration's own calls in the log, an empty log at the end shows that
    // OpenDevice refused the index before reaching the library.
    fake->takeCalls();
    QCOMPARE(uart.OpenDevice(index), kIndexOutOfRange);
    QCOMPARE(uart.IsOpen(), 0);
    QVERIFY(fake->calls.empty());
}

void TestUart::openAndCloseLifecycle()
{
    CUart uart;
    // A value no call here would give, so the 0 checked below proves that GetOpenIndex writes its
    // argument even when it reports nothing open.
    std::uint32_t index = 99;
    QCOMPARE(uart.GetOpenIndex(index), 0);
    QCOMPARE(index, 0u);
    QCOMPARE(uart.CloseDevice(), kNoDeviceOpen);

    QCOMPARE(uart.EnumerateDevices(), 2u);
    fake->takeCalls();
    QCOMPARE(uart.OpenDevice(1), ZU_STATUS(ZU_OK));
    QCOMPARE(uart.IsOpen(), 1);
    QCOMPARE(uart.GetOpenIndex(index), 1);
    QCOMPARE(index, 1u);
    // Both records have the same serial number; the description in the call shows that the second
    // was opened.
    QCOMPARE(fake->takeCalls(), Calls{"ZU_OpenEx(Quarn Board B,2)"});

    // A second open is refused without a library call and leaves index 1 as the open one.
    QCOMPARE(uart.OpenDevice(0), kAlreadyOpen);
    QCOMPARE(uart.GetOpenIndex(index), 1);
    QCOMPARE(index, 1u);
    QVERIFY(fake->calls.empty());

    // A close that the library fails still leaves the channel closed. The next close is then
    // refused by the channel itself, which is why the log below holds a single ZU_Close.
    fake->deviceStatus = ZU_IO_ERROR;
    QCOMPARE(uart.CloseDevice(), ZU_STATUS(ZU_IO_ERROR));
    QCOMPARE(uart.IsOpen(), 0);
    index = 99;
    QCOMPARE(uart.GetOpenIndex(index), 0);
    // The return value says closed, yet the index of the last device opened is still handed out.
    QCOMPARE(index, 1u);
    QCOMPARE(uart.CloseDevice(), kNoDeviceOpen);
    QCOMPARE(fake->takeCalls(), Calls{"ZU_Close(H)"});
}

void TestUart::failedOpenKeepsTheOpenIndex()
{
    CUart uart;
    QCOMPARE(uart.EnumerateDevices(), 2u);
    QCOMPARE(uart.OpenDevice(1), ZU_STATUS(ZU_OK));
    QCOMPARE(uart.CloseDevice(), ZU_STATUS(ZU_OK));
    fake->openStatus = ZU_DEVICE_NOT_FOUND;
    QCOMPARE(uart.OpenDevice(0), ZU_STATUS(ZU_DEVICE_NOT_FOUND));
    std::uint32_t index = 99;
    QCOMPARE(uart.GetOpenIndex(index), 0);
    // The failed attempt was for index 0; the 1 is from the earlier open that succeeded.
    QCOMPARE(index, 1u);
    // Still closed as far as the library is concerned: nothing goes out with a handle.
    fake->takeCalls();
    QCOMPARE(uart.SetBaudRate(9600), kNoDeviceOpen);
    QVERIFY(fake->calls.empty());
}

void TestUart::setters_data()
{
    // The lambdas capture nothing, so they convert to plain function pointers. The explicit
    // Setter(...) is needed because QTest wants the exact type of the column.
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<std::string>("call");
    QTest::newRow("baud") << Setter([](CUart& u) { return u.SetBaudRate(115200); })
                          << std::string("ZU_SetBaudRate(H,115200)");
    // The library takes data bits, stop bits and parity in one call. The two not set in these rows
    // go out as the start value 0.
    QTest::newRow("data bits") << Setter([](CUart& u) { return u.SetDataBits(1); })
                               << std::string("ZU_SetDataCharacteristics(H,1,0,0)");
    QTest::newRow("stop bits") << Setter([](CUart& u) { return u.SetStopBits(2); })
                               << std::string("ZU_SetDataCharacteristics(H,0,2,0)");
    QTest::newRow("parity") << Setter([](CUart& u) { return u.SetParity(4); })
                            << std::string("ZU_SetDataCharacteristics(H,0,0,4)");
    QTest::newRow("flow xon/xoff") << Setter([](CUart& u) { return u.SetFlowControl(3); })
                                   << std::string("ZU_SetFlowControl(H,3,19,17)");
    // Any value but 0 has to raise the line, so 5 must lead to the same call as 1 would.
    QTest::newRow("rts 5") << Setter([](CUart& u) { return u.SetRts(5); }) << std::string("ZU_SetRts(H)");
    QTest::newRow("rts 0") << Setter([](CUart& u) { return u.SetRts(0); }) << std::string("ZU_ClrRts(H)");
    QTest::newRow("dtr 1") << Setter([](CUart& u) { return u.SetDtr(1); }) << std::string("ZU_SetDtr(H)");
    QTest::newRow("dtr 0") << Setter([](CUart& u) { return u.SetDtr(0); }) << std::string("ZU_ClrDtr(H)");
    QTest::newRow("bit mode") << Setter([](CUart& u) { return u.SetBitMode(7, 1); })
                              << std::string("ZU_SetBitMode(H,7,1)");
    QTest::newRow("break on") << Setter([](CUart& u) { return u.SetBreak(1); })
                              << std::string("ZU_SetBreakOn(H)");
    QTest::newRow("break off") << Setter([](CUart& u) { return u.SetBreak(0); })
                               << std::string("ZU_SetBreakOff(H)");
    QTest::newRow("modem status") << Setter([](CUart& u) {
        std::uint32_t lines = 0;
        return u.GetModemStatus(lines);
    }) << std::string("ZU_GetModemStatus(H)");
}

void TestUart::setters()
{
    QFETCH(Setter, setter);
    QFETCH(std::string, call);
    CUart uart;
    // First on a channel that never opened: the setter must refuse by itself and leave the log
    // empty.
    QCOMPARE(setter(uart), kNoDeviceOpen);
    QVERIFY(fake->calls.empty());

    // A fresh channel, so the characteristics not given are still the start values.
    CUart open;
    openFirst(open);
    // With an error scripted, the expected status can only come from the library; a setter that
    // dropped its result and returned ZU_OK would fail here.
    fake->deviceStatus = ZU_IO_ERROR;
    QCOMPARE(setter(open), ZU_STATUS(ZU_IO_ERROR));
    QCOMPARE(fake->takeCalls(), Calls{call});
}

void TestUart::dataCharacteristicsTravelTogether()
{
    CUart uart;
    // Refused for want of a device, but the values must be remembered for later calls.
    QCOMPARE(uart.SetDataBits(1), kNoDeviceOpen);
    QCOMPARE(uart.SetStopBits(2), kNoDeviceOpen);
    openFirst(uart);
    QCOMPARE(uart.SetParity(2), ZU_STATUS(ZU_OK));
    QCOMPARE(uart.SetDataBits(3), ZU_STATUS(ZU_OK));
    // Parity 2 goes out with the data bits 1 and stop bits 2 set while closed, giving 1,2,2.
    // Changing the data bits to 3 then keeps the other two, giving 3,2,2.
    const Calls expected = {"ZU_SetDataCharacteristics(H,1,2,2)", "ZU_SetDataCharacteristics(H,3,2,2)"};
    QCOMPARE(fake->takeCalls(), expected);
}

void TestUart::modemStatusOnlyFromASuccessfulLook_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<ZU_STATUS>("libraryStatus");
    QTest::addColumn<ZU_STATUS>("status");
    QTest::addColumn<std::uint32_t>("lines");
    QTest::newRow("seen") << true << ZU_STATUS(ZU_OK) << ZU_STATUS(ZU_OK)
                          << std::uint32_t{ZU_MODEM_CTS | ZU_MODEM_CD};
    QTest::newRow("no lines") << true << ZU_STATUS(ZU_NOT_SUPPORTED) << ZU_STATUS(ZU_NOT_SUPPORTED) << 0u;
    QTest::newRow("lost") << true << ZU_STATUS(ZU_DEVICE_LOST) << ZU_STATUS(ZU_DEVICE_LOST) << 0u;
    QTest::newRow("closed") << false << ZU_STATUS(ZU_OK) << kNoDeviceOpen << 0u;
}

void TestUart::modemStatusOnlyFromASuccessfulLook()
{
    QFETCH(bool, open);
    QFETCH(ZU_STATUS, libraryStatus);
    QFETCH(ZU_STATUS, status);
    QFETCH(std::uint32_t, lines);
    CUart uart;
    if (open)
        openFirst(uart);
    // The lines are scripted in every row, including those that fail, so a 0 there does not come
    // from an idle script.
    fake->modemLines = ZU_MODEM_CTS | ZU_MODEM_CD;
    fake->deviceStatus = libraryStatus;
    // Starts with bits set, so the rows expecting 0 pass only if GetModemStatus clears the
    // argument when it fails.
    std::uint32_t seen = 0xff;
    QCOMPARE(uart.GetModemStatus(seen), status);
    QCOMPARE(seen, lines);
}

// A read first asks how much is queued and then requests the smaller of that and the capacity:
// 10000 queued with room for 4096 asks for 4096, 100 queued asks for 100. With nothing queued, or
// when the query fails, ZU_Read must not be called at all.
void TestUart::read_data()
{
    QTest::addColumn<std::uint32_t>("queued");
    QTest::addColumn<std::uint32_t>("capacity");
    QTest::addColumn<ZU_STATUS>("queueStatus");
    QTest::addColumn<ZU_STATUS>("readStatus");
    QTest::addColumn<ZU_STATUS>("status");
    QTest::addColumn<std::uint32_t>("bytesRead");
    QTest::addColumn<Calls>("calls");
    const std::string query = "ZU_GetQueueStatus(H)";
    QTest::newRow("more than capacity") << 10000u << 4096u << ZU_STATUS(ZU_OK) << ZU_STATUS(ZU_OK)
                                        << ZU_STATUS(ZU_OK) << 4096u << Calls{query, "ZU_Read(H,4096)"};
    QTest::newRow("less than capacity") << 100u << 4096u << ZU_STATUS(ZU_OK) << ZU_STATUS(ZU_OK)
                                        << ZU_STATUS(ZU_OK) << 100u << Calls{query, "ZU_Read(H,100)"};
    QTest::newRow("nothing queued") << 0u << 4096u << ZU_STATUS(ZU_OK) << ZU_STATUS(ZU_OK)
                                    << ZU_STATUS(ZU_OK) << 0u << Calls{query};
    QTest::newRow("device lost") << 0u << 4096u << ZU_STATUS(ZU_DEVICE_LOST) << ZU_STATUS(ZU_OK)
                                 << ZU_STATUS(ZU_DEVICE_LOST) << 0u << Calls{query};
    QTest::newRow("read fails") << 100u << 4096u << ZU_STATUS(ZU_OK) << ZU_STATUS(ZU_IO_ERROR)
                                << ZU_STATUS(ZU_IO_ERROR) << 0u << Calls{query, "ZU_Read(H,100)"};
}

void TestUart::read()
{
    QFETCH(std::uint32_t, queued);
    QFETCH(std::uint32_t, capacity);
    QFETCH(ZU_STATUS, queueStatus);
    QFETCH(ZU_STATUS, readStatus);
    QFETCH(ZU_STATUS, status);
    QFETCH(std::uint32_t, bytesRead);
    QFETCH(Calls, calls);
    CUart uart;
    openFirst(uart);
    // Scripted after openFirst(), so that the statuses meant for the read cannot disturb the
    // opening.
    fake->queued = queued;
    fake->queueStatus = queueStatus;
    fake->deviceStatus = readStatus;
    std::vector<char> buffer(capacity);
    std::uint32_t got = 12345;
    QCOMPARE(uart.Read(buffer.data(), capacity, got), status);
    QCOMPARE(got, bytesRead);
    // What was not read must stay queued: 10000 less 4096 leaves 5904, and a failed read leaves
    // the 100 untouched.
    QCOMPARE(fake->queued, queued - bytesRead);
    QCOMPARE(fake->takeCalls(), calls);
}

void TestUart::write_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<ZU_STATUS>("status");
    QTest::addColumn<std::uint32_t>("written");
    QTest::addColumn<std::string>("call");
    QTest::newRow("open") << true << ZU_STATUS(ZU_OK) << 3u << std::string("ZU_Write(H,3)");
    // Callers test IsOpen; on their behalf the library refuses a null handle.
    QTest::newRow("closed") << false << ZU_STATUS(ZU_INVALID_HANDLE) << 0u << std::string("ZU_Write(0,3)");
}

void TestUart::write()
{
    QFETCH(bool, open);
    QFETCH(ZU_STATUS, status);
    QFETCH(std::uint32_t, written);
    QFETCH(std::string, call);
    CUart uart;
    if (open)
        openFirst(uart);
    // Neither 0 nor 3, so both rows show that Write sets the count, also when the library refuses.
    std::uint32_t got = 12345;
    QCOMPARE(uart.Write("abc", 3, got), status);
    QCOMPARE(got, written);
    QCOMPARE(fake->takeCalls(), Calls{call});
}

void TestUart::concurrentClosesCloseOnce()
{
    // Whether the two closes overlap depends on scheduling, so one round proves little.
    constexpr int kRounds = 2000;
    CUart uart;
    QCOMPARE(uart.EnumerateDevices(), 2u);
    for (int round = 0; round < kRounds; ++round) {
        QCOMPARE(uart.OpenDevice(0), ZU_STATUS(ZU_OK));
        fake->takeCalls();
        std::atomic<int> ready{0};
        ZU_STATUS statuses[2] = {};
        auto close = [&](int which) {
            // Each thread reports in and then spins until the other has too, so that both closes
            // start as nearly together as possible.
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            // Each thread writes its own slot, and the slots are read after the joins, so they
            // need no lock.
            statuses[which] = uart.CloseDevice();
        };
        std::thread first(close, 0);
        std::thread second(close, 1);
        // Both joins come before any check: a failing QCOMPARE returns, and destroying a thread
        // still joinable would end the program.
        first.join();
        second.join();
        // Either thread may win, so the statuses are compared in sorted order: one ZU_OK and one
        // refusal, whichever slot they are in.
        QCOMPARE(std::min(statuses[0], statuses[1]), ZU_STATUS(ZU_OK));
        QCOMPARE(std::max(statuses[0], statuses[1]), kNoDeviceOpen);
        QCOMPARE(fake->takeCalls(), Calls{"ZU_Close(H)"});
        QCOMPARE(uart.IsOpen(), 0);
    }
}

// The setters return at once; of a kind still waiting only the latest goes, a value equal to the
// one sent not at all, and a close drops what has not begun and does not wait for what has.
void TestUart::settingsSentAside()
{
    CUart uart;
    openFirst(uart);
    // Tells the channel what the device already has. The SetRts(1) calls below match this and so
    // must not reach the library.
    CUart::LineSettings sent;
    sent.baudRate = 9600;
    sent.rts = 1;
    uart.SendSettingsAside(sent);
    {
        // From here on the channel may call the library from another thread, so the script is
        // changed under the lock.
        std::lock_guard lock(fake->mutex);
        fake->settingDelay = std::chrono::milliseconds(300);
    }
    Calls got;
    // takeCalls() empties the log and QTRY_COMPARE evaluates its expression repeatedly, so the
    // calls are collected in got, and the size is the total so far.
    const auto gather = [&] {
        for (std::string& call : fake->takeCalls())
            got.push_back(std::move(call));
        return got.size();
    };
    QCOMPARE(uart.SetBaudRate(19200), ZU_STATUS(ZU_OK));
    QTest::qWait(50); // on its way
    // While 19200 is held up for 300 ms, 38400 waits and is replaced by 57600. RTS equals the
    // value sent, and the second DTR request adds nothing to the first.
    for (const std::uint32_t rate : {38400u, 57600u}) {
        QCOMPARE(uart.SetBaudRate(rate), ZU_STATUS(ZU_OK));
        QCOMPARE(uart.SetRts(1), ZU_STATUS(ZU_OK));
        QCOMPARE(uart.SetDtr(1), ZU_STATUS(ZU_OK));
    }
    QCOMPARE(gather(), std::size_t(0)); // the first rate is still on its way
    QTRY_COMPARE(gather(), std::size_t(3));
    // The expected three: the rate that had begun, the latest of the rates that waited, and DTR
    // once.
    QCOMPARE(got, (Calls{"ZU_SetBaudRate(H,19200)", "ZU_SetBaudRate(H,57600)", "ZU_SetDtr(H)"}));

    got.clear();
    QCOMPARE(uart.SetBaudRate(1200), ZU_STATUS(ZU_OK));
    QCOMPARE(uart.SetDtr(0), ZU_STATUS(ZU_OK));
    // Long enough for 1200 to begin and well short of its 300 ms, so DTR 0 is still waiting when
    // the close comes.
    QTest::qWait(50);
    QCOMPARE(uart.CloseDevice(), ZU_STATUS(ZU_OK));
    // Outlasts what remains of the delay, so that the call under way has finished and a DTR call
    // sent by mistake would have had time to show.
    QTest::qWait(400);
    gather();
    // The close is recorded ahead of the rate that began before it, which shows that it did not
    // wait. DTR 0 is missing because the close dropped it.
    QCOMPARE(got, (Calls{"ZU_Close(H)", "ZU_SetBaudRate(H,1200)"}));
    // Closed, the setters call the library again, which has no device now.
    QCOMPARE(uart.SetDtr(1), kNoDeviceOpen);
}

// The rows go from no library, through one that cannot list devices, to one that lists and opens
// them but lacks the calls made on an open device. Only the last gets as far as an open channel,
// so only there does closing succeed.
void TestUart::missingEntryPointsAreNeverCalled_data()
{
    QTest::addColumn<QByteArray>("library");
    QTest::addColumn<std::uint32_t>("count");
    QTest::addColumn<ZU_STATUS>("closeStatus");
    QTest::newRow("no library") << QByteArray(FAKE_LIBRARY ".missing") << 0u << kNoDeviceOpen;
    QTest::newRow("no list") << QByteArray(FAKE_LIBRARY_CREATE_ONLY) << 0u << kNoDeviceOpen;
    QTest::newRow("no device calls") << QByteArray(FAKE_LIBRARY_NO_IO) << 2u << ZU_STATUS(ZU_OK);
}

void TestUart::missingEntryPointsAreNeverCalled()
{
    QFETCH(QByteArray, library);
    QFETCH(std::uint32_t, count);
    QFETCH(ZU_STATUS, closeStatus);
    // Replaces the library chosen by init(), so it has to come before the channel is made.
    FakeLibrary partial(library.constData());
    // There is no driver to script when the library did not load. Otherwise it gets the same two
    // devices, which gives the last row its count of 2.
    if (FakeDriver* driver = partial.driver())
        driver->devices = fake->devices;
    CUart uart;
    QCOMPARE(uart.EnumerateDevices(), count);
    QCOMPARE(uart.OpenDevice(0), count != 0 ? ZU_STATUS(ZU_OK) : kIndexOutOfRange);
    QCOMPARE(uart.AddPorts("/dev/null"), ZU_STATUS(ZU_NOT_SUPPORTED));
    // Only failure is required here, not a particular status, since a closed channel and a missing
    // function may be refused with different codes.
    QVERIFY(uart.SetBaudRate(9600) != ZU_OK);
    QVERIFY(uart.SetDataBits(1) != ZU_OK);
    QVERIFY(uart.SetFlowControl(3) != ZU_OK);
    QVERIFY(uart.SetRts(1) != ZU_OK);
    QVERIFY(uart.SetDtr(0) != ZU_OK);
    QVERIFY(uart.SetBitMode(7, 1) != ZU_OK);
    QVERIFY(uart.SetBreak(1) != ZU_OK);
    std::uint32_t lines = 0xff;
    QVERIFY(uart.GetModemStatus(lines) != ZU_OK);
    // Output arguments must be cleared on failure too, so that a caller does not take the 0xff, or
    // the 12345 below, for a result.
    QCOMPARE(lines, 0u);
    char buffer[16];
    std::uint32_t done = 12345;
    QVERIFY(uart.Read(buffer, sizeof buffer, done) != ZU_OK);
    QCOMPARE(done, 0u);
    done = 12345;
    QVERIFY(uart.Write("abc", 3, done) != ZU_OK);
    QCOMPARE(done, 0u);
    QCOMPARE(uart.CloseDevice(), closeStatus);
}

// Supplies a QCoreApplication without a display; applicationDirPath() in the library path test
// depends on that object.
QTEST_GUILESS_MAIN(TestUart)
#include "tst_uart.moc"
