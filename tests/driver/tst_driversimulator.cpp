// SPDX-License-Identifier: MIT
// The simulated chips through the C API: the list, the board firmware, the control channel, the
// loop-back channels, unplugging, and one handle used from three threads.
#include "DriverListing.h"
#include "MemorySource.h"
#include "ModemSender.h"
#include "ZUkqio.h"

#include <QtTest>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// Upper limit for the polling loops in readUntil(), transfer() and threeThreadsOneHandle(). A
// channel that falls silent then ends in a failed comparison instead of a hung test.
constexpr std::chrono::milliseconds kPatience{5000};
// The end of a status line while the far end drives no input line.
const QByteArray kNoInputLines = " cts=0 dsr=0 ri=0 cd=0";
// What the firmware answers to "echo END". The loop-back tests append the same bytes to their own
// data, so readUntil() can tell when everything is back.
const QByteArray kEnd = "END\r\n";

// "ctl=<hh>" out of a status line.
QByteArray controlField(const QByteArray& status)
{
    // Six characters cover "ctl=" and its two-character value, as in "ctl=06", or "ctl=--" when no
    // control byte counts.
    return status.mid(status.indexOf("ctl="), 6);
}

// Enumerates afresh on each call and compares the whole description, so unplug() can poll it until
// the board returns.
bool listed(const char* description)
{
    const auto list = enumerate();
    return std::any_of(list.begin(), list.end(), [&](const ZU_DEVICE_INFO& info) {
        return std::strcmp(info.description, description) == 0;
    });
}

// One opened channel, closed when it goes.
class Port {
public:
    // A constructor has no result to hand back, so status keeps that of the open for the test to
    // compare. Later calls on the channel leave it alone.
    explicit Port(const char* description)
    {
        status = ZU_OpenEx(description, ZU_OPEN_BY_DESCRIPTION, &handle);
    }
    ~Port() { close(); }
    ZU_STATUS close()
    {
        // The handle is cleared after closing so that the destructor, which runs close() again,
        // cannot pass the old value a second time. Whoever needs that value afterwards must copy
        // it first, as unplug() does.
        const ZU_STATUS closed = ZU_Close(handle);
        handle = nullptr;
        return closed;
    }
    ZU_STATUS send(const QByteArray& bytes)
    {
        // No driver call for nothing to send: transfer() passes on whatever the engine has on each
        // pass, which may be nothing, and firmware() may send an empty first half.
        if (bytes.isEmpty())
            return ZU_OK;
        uint32_t written = 0;
        return ZU_Write(handle, bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
    }
    // Everything that arrives until the text ends with end, a read fails or patience runs out.
    QByteArray readUntil(const QByteArray& end)
    {
        QByteArray got;
        QDeadlineTimer deadline(kPatience);
        // The text must end with the marker once a chunk has been added. Bytes queued behind the
        // marker would hide it, so callers make it the last thing the far end sends. What has
        // arrived so far is returned in every case, and callers check it.
        while (!got.endsWith(end) && !deadline.hasExpired()) {
            uint32_t queued = 0;
            if (ZU_GetQueueStatus(handle, &queued) != ZU_OK)
                break;
            // At most 65536 bytes a pass, so a long flood is gathered in several reads. With
            // nothing queued the chunk is empty and the loop polls again.
            QByteArray chunk(static_cast<int>(std::min(queued, 1u << 16)), '\0');
            uint32_t read = 0;
            if (queued > 0 &&
                ZU_Read(handle, chunk.data(), static_cast<uint32_t>(chunk.size()), &read) != ZU_OK)
                break;
            got += chunk.left(static_cast<int>(read));
        }
        return got;
    }
    // The firmware's answer to commands, delimited by the answer to a final echo.
    QByteArray ask(const QByteArray& commands)
    {
        // The firmware answers in order, so once END arrives every earlier command has been dealt
        // with. That makes silence testable: "flood 0" must leave an empty reply. With empty
        // commands this collects output still pending. Commands need their own final CR, or the
        // echo would join the unfinished line.
        if (send(commands + "echo END\r") != ZU_OK)
            return "(write failed)";
        QByteArray reply = readUntil(kEnd);
        // A failure comes back as text in brackets, so the caller's QCOMPARE prints what did
        // arrive. The cut at 200 bytes keeps a failed flood readable.
        if (!reply.endsWith(kEnd))
            return "(no END after) " + reply.left(200);
        reply.chop(kEnd.size());
        return reply;
    }

    // Runs a transfer engine on the channel until it ends; answers what came after its end.
    QByteArray transfer(ModemEngine& engine)
    {
        QByteArray after;
        QDeadlineTimer deadline(kPatience);
        auto ticked = std::chrono::steady_clock::now();
        // Each pass writes what the engine wants sent, feeds it what has arrived, then tells it
        // how much time went by. A driver error or the deadline leaves the engine unfinished,
        // which load() notices from its state.
        while (engine.isRunning() && !deadline.hasExpired()) {
            const std::vector<uint8_t> out = engine.takeOutgoing();
            uint32_t queued = 0;
            if (send(QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()))) !=
                    ZU_OK ||
                ZU_GetQueueStatus(handle, &queued) != ZU_OK)
                break;
            std::vector<uint8_t> in(queued);
            uint32_t read = 0;
            if (queued > 0 && ZU_Read(handle, in.data(), queued, &read) == ZU_OK) {
                // The engine tells how many bytes it used. The rest came after the end of the
                // transfer and is the start of the firmware's report, so it is kept for the
                // caller; dropping it would cut the report short.
                const std::size_t taken = engine.receive(in.data(), read);
                after.append(reinterpret_cast<const char*>(in.data()) + taken, qsizetype(read - taken));
            }
            const auto now = std::chrono::steady_clock::now();
            engine.tick(std::chrono::duration_cast<std::chrono::milliseconds>(now - ticked));
            ticked = now;
        }
        // The engine may stop running while it still holds bytes for the far end. The loop tests
        // isRunning() before taking output, so those are sent here.
        const std::vector<uint8_t> last = engine.takeOutgoing();
        send(QByteArray(reinterpret_cast<const char*>(last.data()), qsizetype(last.size())));
        return after;
    }

    ZU_STATUS status = ZU_OK;
    ZU_HANDLE handle = nullptr;
};

} // namespace

// Lets the enum travel through QVariant as a test data column, in load_data() and QFETCH. The
// macro has to stand at global scope.
Q_DECLARE_METATYPE(ModemProtocol)

class DriverSimulator : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() before each test function and before each data row, and takes the rows
    // for a test from the slot of the same name with _data added.
    void init();
    void enumeration_data();
    void enumeration();
    void partialList();
    void openBy_data();
    void openBy();
    void firmware_data();
    void firmware();
    void help();
    void load_data();
    void load();
    void status_data();
    void status();
    void flood_data();
    void flood();
    void hugeFlood();
    void controlByte();
    void inputLines_data();
    void inputLines();
    void inputLinesOfOtherChannels();
    void breakAnswer();
    void loopBack_data();
    void loopBack();
    void loopBackBounded();
    void idleQueueStatus();
    void unplug();
    void stateKeptWhileNamed();
    void threeThreadsOneHandle();
};

void DriverSimulator::init()
{
    // Dropping every chip gives each test fresh ones.
    qputenv("ZUKQIO_SIMULATE", "");
    // The enumeration between the two settings is needed. Without it the chips would be named
    // before and after with no gap, and would keep their state, as stateKeptWhileNamed() shows.
    QVERIFY(enumerate().empty());
    qputenv("ZUKQIO_SIMULATE", "board,dual,single");
}

void DriverSimulator::enumeration_data()
{
    // Types and channels are given in list order, which follows the order of the names. A board
    // adds four entries of type 7, a dual two of type 6, a single one of type 5, and channel
    // numbers start at 1 again for each chip.
    QTest::addColumn<QByteArray>("simulate");
    QTest::addColumn<QList<uint32_t>>("types");
    QTest::addColumn<QList<uint32_t>>("channels");
    QTest::newRow("none") << QByteArray() << QList<uint32_t>{} << QList<uint32_t>{};
    QTest::newRow("board,dual,single")
        << QByteArray("board,dual,single") << QList<uint32_t>{7, 7, 7, 7, 6, 6, 5}
        << QList<uint32_t>{1, 2, 3, 4, 1, 2, 1};
    // Blanks around a name are trimmed, and empty or unknown names add nothing, so this leaves one
    // single and one dual.
    QTest::newRow("blanks and unknown")
        << QByteArray(" single ,, toaster,dual") << QList<uint32_t>{5, 6, 6} << QList<uint32_t>{1, 1, 2};
    QTest::newRow("two boards") << QByteArray("board,single,board")
                                << QList<uint32_t>{7, 7, 7, 7, 5, 7, 7, 7, 7}
                                << QList<uint32_t>{1, 2, 3, 4, 1, 1, 2, 3, 4};
}

void DriverSimulator::enumeration()
{
    QFETCH(QByteArray, simulate);
    QFETCH(QList<uint32_t>, types);
    QFETCH(QList<uint32_t>, channels);
    qputenv("ZUKQIO_SIMULATE", simulate);
    QSet<uint32_t> locations;
    QSet<QByteArray> descriptions;
    QSet<QByteArray> serials;
    QList<uint32_t> gotTypes;
    QList<uint32_t> gotChannels;
    for (const ZU_DEVICE_INFO& info : enumerate()) {
        gotTypes << info.type;
        // The low four bits of the location hold the channel number; the whole value must still
        // differ from entry to entry, even with two boards.
        gotChannels << (info.locationId & 0xf);
        locations << info.locationId;
        // A length below the array size proves that the terminator lies inside the array, which
        // the conversions to QByteArray below depend on.
        QVERIFY(strnlen(info.description, sizeof info.description) < sizeof info.description);
        QVERIFY(strnlen(info.serialNumber, sizeof info.serialNumber) < sizeof info.serialNumber);
        descriptions << info.description;
        serials << info.serialNumber;
    }
    QCOMPARE(gotTypes, types);
    QCOMPARE(gotChannels, channels);
    // Sets drop duplicates, so a size equal to the number of entries means that no two share a
    // location, description or serial number.
    QCOMPARE(locations.size(), types.size());
    QCOMPARE(descriptions.size(), types.size());
    QCOMPARE(serials.size(), types.size());
}

void DriverSimulator::partialList()
{
    const auto all = enumerate();
    QCOMPARE(all.size(), std::size_t{7});
    ZU_DEVICE_INFO two[2] = {};
    // On entry the number of entries the array can hold, on return the number filled in. Room for
    // two of seven is no error: the first two come back in the order of the full list.
    uint32_t room = 2;
    QCOMPARE(ZU_GetDeviceInfoList(two, &room), ZU_STATUS(ZU_OK));
    QCOMPARE(room, 2u);
    QCOMPARE(QByteArray(two[1].description), QByteArray(all[1].description));
    uint32_t count = 0;
    // Without an array or flags the call gives just the number of channels.
    QCOMPARE(ZU_ListDevices(&count, nullptr, 0), ZU_STATUS(ZU_OK));
    QCOMPARE(count, 7u);
}

void DriverSimulator::openBy_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<uint32_t>("openBy");
    QTest::addColumn<int>("index");
    // The index is the place in the list for "board,dual,single": the board takes 0 to 3, the dual
    // 4 and 5, the single 6. "QL-2600 B" is therefore 5.
    QTest::newRow("description") << QByteArray("QL-2600 B") << uint32_t{ZU_OPEN_BY_DESCRIPTION} << 5;
    QTest::newRow("serial number") << QByteArray("QB0001C") << uint32_t{ZU_OPEN_BY_SERIAL_NUMBER} << 2;
    QTest::newRow("location") << QByteArray() << uint32_t{ZU_OPEN_BY_LOCATION} << 6;
}

void DriverSimulator::openBy()
{
    QFETCH(QByteArray, key);
    QFETCH(uint32_t, openBy);
    QFETCH(int, index);
    const ZU_DEVICE_INFO wanted = enumerate().at(index);
    // A location travels as the pointer's own value, not as the address of a number; the other two
    // kinds pass a C string. A null key marks the location row.
    const void* argument =
        key.isNull() ? reinterpret_cast<void*>(uintptr_t{wanted.locationId}) : key.constData();
    ZU_HANDLE handle = nullptr;
    QCOMPARE(ZU_OpenEx(argument, openBy, &handle), ZU_STATUS(ZU_OK));
    // The list marks the open channel, and only that one.
    const auto list = enumerate();
    for (int i = 0; i < int(list.size()); ++i)
        QCOMPARE(list[i].flags, uint32_t(i == index ? 1 : 0));
    QCOMPARE(ZU_Close(handle), ZU_STATUS(ZU_OK));
    QCOMPARE(enumerate().at(index).flags, 0u);
}

void DriverSimulator::firmware_data()
{
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<QByteArray>("reply");
    // Answers end with CR LF, and a line the firmware cannot take gets one "?".
    QTest::newRow("echo") << QByteArray("echo hello, board\r") << QByteArray("hello, board\r\n");
    QTest::newRow("echo nothing") << QByteArray("echo\r") << QByteArray("\r\n");
    QTest::newRow("LF after CR ignored") << QByteArray("echo a\r\necho b\r\n") << QByteArray("a\r\nb\r\n");
    // Just one LF is swallowed after a CR. The second becomes the first character of the next
    // line, so "\necho b" is an unknown command: one "?" and no "b".
    QTest::newRow("second LF kept") << QByteArray("echo a\r\n\necho b\r") << QByteArray("a\r\n?\r\n");
    QTest::newRow("unknown") << QByteArray("reboot\r") << QByteArray("?\r\n");
    QTest::newRow("empty line") << QByteArray("\r") << QByteArray("?\r\n");
    QTest::newRow("case matters") << QByteArray("ECHO x\r") << QByteArray("?\r\n");
    QTest::newRow("status with argument") << QByteArray("status now\r") << QByteArray("?\r\n");
    QTest::newRow("flood not a number") << QByteArray("flood ten\r") << QByteArray("?\r\n");
    QTest::newRow("flood negative") << QByteArray("flood -5\r") << QByteArray("?\r\n");
    // Zero is a valid count, so the answer is empty rather than "?".
    QTest::newRow("flood zero") << QByteArray("flood 0\r") << QByteArray();
    QTest::newRow("unplug not a number") << QByteArray("unplug soon\r") << QByteArray("?\r\n");
    // The 405 characters before the CR are refused as a whole, with one "?" and no part echoed.
    QTest::newRow("line too long") << "echo " + QByteArray(400, 'x') + "\r" << QByteArray("?\r\n");
}

void DriverSimulator::firmware()
{
    QFETCH(QByteArray, commands);
    QFETCH(QByteArray, reply);
    Port terminal("Quarn Board A");
    QCOMPARE(terminal.status, ZU_STATUS(ZU_OK));
    // Half in one write, half in the next: a command may arrive in pieces.
    QCOMPARE(terminal.send(commands.left(commands.size() / 2)), ZU_STATUS(ZU_OK));
    // "echo hello, board\r" has 18 bytes, so it goes out as "echo hell" and "o, board\r". The
    // one-byte row "\r" has an empty first half and arrives entirely in the second.
    QCOMPARE(terminal.ask(commands.mid(commands.size() / 2)), reply);
}

void DriverSimulator::help()
{
    Port terminal("Quarn Board A");
    const QList<QByteArray> lines = terminal.ask("help\r").split('\n');
    QByteArrayList commands;
    // The first word of each help line is taken as a command name. Further lines are allowed, but
    // each command named below must start one.
    for (const QByteArray& line : lines)
        commands << line.split(' ').first();
    for (const char* command : {"help", "status", "echo", "flood", "unplug", "lines", "loadx", "loady"})
        QVERIFY2(commands.contains(command), command);
    // Splitting text that ends with a line feed leaves an empty last piece, so this shows that the
    // help ends with a complete line.
    QVERIFY(lines.last().isEmpty());
}

// loadx and loady take a file from a sender and tell its length and CRC-32, XMODEM's padding
// included; then the firmware takes commands again.
void DriverSimulator::load_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<ModemProtocol>("protocol");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("received");
    // XMODEM fills up the last block: 1000 bytes become 8 blocks of 128, which is 1024, and 5000
    // become 5 blocks of 1024, which is 5120. YMODEM tells the length, so there the size stays
    // exact, even for an empty file.
    QTest::newRow("loadx, XMODEM") << QByteArray("loadx") << ModemProtocol::Xmodem << 1000 << 1024;
    QTest::newRow("loadx, XMODEM-1K") << QByteArray("loadx") << ModemProtocol::Xmodem1k << 5000 << 5120;
    QTest::newRow("loady, empty") << QByteArray("loady") << ModemProtocol::Ymodem << 0 << 0;
    QTest::newRow("loady") << QByteArray("loady") << ModemProtocol::Ymodem << 100000 << 100000;
}

void DriverSimulator::load()
{
    QFETCH(QByteArray, command);
    QFETCH(ModemProtocol, protocol);
    QFETCH(int, size);
    QFETCH(int, received);
    QByteArray data(size, Qt::Uninitialized);
    // The second term shifts the pattern, so that neighbouring blocks differ and a lost or
    // repeated one changes the CRC. Byte 0 is 0, while byte 1024 is 7168 + 4 modulo 256, which is
    // 4.
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 7 + i / 251);
    Port terminal("Quarn Board A");
    QCOMPARE(terminal.status, ZU_STATUS(ZU_OK));
    // Plain send(), because the echo that ask() appends would reach the firmware in the middle of
    // the transfer.
    QCOMPARE(terminal.send(command + "\r"), ZU_STATUS(ZU_OK));
    MemorySource source(data);
    ModemSender sender(protocol, "image.bin", uint64_t(size), source);
    const QByteArray after = terminal.transfer(sender);
    QCOMPARE(sender.state(), ModemEngine::State::Finished);
    // The firmware counts the padding too, so the expected CRC runs over the data and the fill: 24
    // bytes for the 1000-byte row, none for YMODEM.
    const QByteArray image = data + QByteArray(received - size, char(ModemBlock::kPadding));
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(image.constData()), uInt(image.size()));
    // The report may be split between what transfer() read beyond the end and what is still
    // queued, so both parts are joined. The CRC has eight digits with leading zeros; the empty
    // file gives "received 0 bytes, crc32 00000000".
    QCOMPARE(after + terminal.ask(""), "received " + QByteArray::number(received) + " bytes, crc32 " +
                                           QByteArray::number(qulonglong(crc), 16).rightJustified(8, '0') +
                                           "\r\n");
    QCOMPARE(terminal.ask("echo back\r"), QByteArray("back\r\n"));
}

void DriverSimulator::status_data()
{
    QTest::addColumn<uint32_t>("baud");
    QTest::addColumn<int>("wordLength");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("flow");
    QTest::addColumn<bool>("rts");
    QTest::addColumn<bool>("dtr");
    QTest::addColumn<QByteArray>("line");
    // The numbers are the codes the API takes. Between them the rows cover word lengths 0 to 3 for
    // 8 to 5 bits, stop bits 0 to 2 for 1, 1.5 and 2, parity 0 to 4 for none, odd, even, mark and
    // space, and flow 0 to 3 for none, rtscts, dtrdsr and xonxoff.
    QTest::newRow("8N1") << 115200u << 0 << 0 << 0 << 0 << true << false
                         << QByteArray(
                                "baud=115200 data=8 parity=none stop=1 flow=none rts=1 dtr=0 ctl=--") +
                                kNoInputLines;
    QTest::newRow("7O1.5") << 300u << 1 << 1 << 1 << 1 << false << true
                           << QByteArray(
                                  "baud=300 data=7 parity=odd stop=1.5 flow=rtscts rts=0 dtr=1 ctl=--") +
                                  kNoInputLines;
    QTest::newRow("6E2") << 12000000u << 2 << 2 << 2 << 2 << true << true
                         << QByteArray(
                                "baud=12000000 data=6 parity=even stop=2 flow=dtrdsr rts=1 dtr=1 ctl=--") +
                                kNoInputLines;
    QTest::newRow("5M1") << 1u << 3 << 0 << 3 << 3 << false << false
                         << QByteArray("baud=1 data=5 parity=mark stop=1 flow=xonxoff rts=0 dtr=0 ctl=--") +
                                kNoInputLines;
    QTest::newRow("8S1") << 9600u << 0 << 0 << 4 << 0 << false << false
                         << QByteArray("baud=9600 data=8 parity=space stop=1 flow=none rts=0 dtr=0 ctl=--") +
                                kNoInputLines;
}

void DriverSimulator::status()
{
    QFETCH(uint32_t, baud);
    QFETCH(int, wordLength);
    QFETCH(int, stopBits);
    QFETCH(int, parity);
    QFETCH(int, flow);
    QFETCH(bool, rts);
    QFETCH(bool, dtr);
    QFETCH(QByteArray, line);
    Port terminal("Quarn Board A");
    // Set the opposite first, so each row shows the last setting wins.
    QCOMPARE(ZU_SetRts(terminal.handle), ZU_STATUS(ZU_OK));
    QCOMPARE(ZU_ClrDtr(terminal.handle), ZU_STATUS(ZU_OK));
    QCOMPARE(ZU_SetBaudRate(terminal.handle, baud), ZU_STATUS(ZU_OK));
    QCOMPARE(ZU_SetDataCharacteristics(terminal.handle, static_cast<uint8_t>(wordLength),
                                       static_cast<uint8_t>(stopBits), static_cast<uint8_t>(parity)),
             ZU_STATUS(ZU_OK));
    QCOMPARE(ZU_SetFlowControl(terminal.handle, static_cast<uint16_t>(flow), 0x13, 0x11), ZU_STATUS(ZU_OK));
    QCOMPARE(rts ? ZU_SetRts(terminal.handle) : ZU_ClrRts(terminal.handle), ZU_STATUS(ZU_OK));
    QCOMPARE(dtr ? ZU_SetDtr(terminal.handle) : ZU_ClrDtr(terminal.handle), ZU_STATUS(ZU_OK));
    QCOMPARE(terminal.ask("status\r"), line + "\r\n");
}

void DriverSimulator::flood_data()
{
    QTest::addColumn<int>("size");
    // Very short texts and lengths next to multiples of 64. From two bytes up the text must end
    // with CR LF, wherever the count cuts the last line.
    for (int size : {1, 2, 3, 63, 64, 65, 66, 129, 100000})
        QTest::addRow("%d", size) << size;
}

void DriverSimulator::flood()
{
    QFETCH(int, size);
    Port terminal("Quarn Board A");
    const QByteArray text = terminal.ask("flood " + QByteArray::number(size) + "\r");
    QCOMPARE(text.size(), size);
    // One byte has no room for CR LF, so the line feed alone is sent and the line checks below do
    // not apply.
    if (size == 1) {
        QCOMPARE(text, QByteArray("\n"));
        return;
    }
    QVERIFY(text.endsWith("\r\n"));
    QList<QByteArray> lines = text.split('\n');
    // The text ends with a line feed, so the last piece is empty and would fail the check for a
    // CR.
    lines.removeLast();
    for (const QByteArray& line : lines) {
        QVERIFY(line.endsWith('\r'));
        // Everything before the CR must be printable and not a blank. For two bytes the line is
        // just the CR, and the empty range passes.
        QVERIFY(std::all_of(line.begin(), line.end() - 1, [](char c) { return c > ' ' && c < 127; }));
    }
}

void DriverSimulator::hugeFlood()
{
    Port terminal("Quarn Board A");
    // The number does not fit 64 bits, yet it is cut to 1000000000 rather than refused. Sent
    // without ask(), which would have to read all of that before finding END.
    QCOMPARE(terminal.send("flood 99999999999999999999\r"), ZU_STATUS(ZU_OK));
    uint32_t queued = 0;
    QCOMPARE(ZU_GetQueueStatus(terminal.handle, &queued), ZU_STATUS(ZU_OK));
    QCOMPARE(queued, 1000000000u);
    char block[4096];
    uint32_t read = 0;
    QCOMPARE(ZU_Read(terminal.handle, block, sizeof block, &read), ZU_STATUS(ZU_OK));
    QCOMPARE(read, uint32_t{sizeof block});
    QCOMPARE(ZU_GetQueueStatus(terminal.handle, &queued), ZU_STATUS(ZU_OK));
    // Reading takes exactly what it returned off the count: 4096 bytes leave 999995904.
    QCOMPARE(queued, 1000000000u - sizeof block);
}

void DriverSimulator::controlByte()
{
    Port terminal("Quarn Board A");
    Port control("Quarn Board D");
    QCOMPARE(control.status, ZU_STATUS(ZU_OK));
    // Written as serial data, nothing counts as a control byte.
    QCOMPARE(control.send("\x06"), ZU_STATUS(ZU_OK));
    QCOMPARE(controlField(terminal.ask("status\r")), QByteArray("ctl=--"));
    QCOMPARE(ZU_SetBitMode(control.handle, 0x07, ZU_BITMODE_ASYNC_BITBANG), ZU_STATUS(ZU_OK));

    // The steps run in order on one board, and the ready line comes when bit 1 goes from 0 to 1.
    // 06 raises it, 07 keeps it and 04 drops it in silence. 00 02 03 raises it once, 00 0f 01 02
    // twice. Arrays that start with a zero byte need their length given, or they would be empty.
    const struct {
        QByteArray bytes;
        QByteArray reply;
    } steps[] = {
        {"\x06", "Quarn Board ready\r\nctl=06"},
        {"\x07", "ctl=07"},
        {"\x04", "ctl=04"},
        {QByteArray("\x00\x02\x03", 3), "Quarn Board ready\r\nctl=03"},
        {QByteArray("\x00\x0f\x01\x02", 4), "Quarn Board ready\r\nQuarn Board ready\r\nctl=02"},
    };
    for (const auto& step : steps) {
        QCOMPARE(control.send(step.bytes), ZU_STATUS(ZU_OK));
        const QByteArray reply = terminal.ask("status\r");
        // Ready lines are queued before the status answer. Cutting at the last "baud=" separates
        // them, so both their number and the control byte are compared.
        const QByteArray ready = reply.left(reply.lastIndexOf("baud="));
        QCOMPARE(ready + controlField(reply), step.reply);
    }
    uint8_t pins = 0;
    QCOMPARE(ZU_GetBitMode(control.handle, &pins), ZU_STATUS(ZU_OK));
    QCOMPARE(pins, uint8_t{0x02});
}

void DriverSimulator::inputLines_data()
{
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<uint32_t>("lines");
    QTest::addColumn<QByteArray>("statusEnd");
    // An accepted command is silent. The same state is then expected twice: as bits from the
    // driver and as text at the end of the status line.
    QTest::newRow("cts") << QByteArray("lines cts 1\r") << QByteArray() << uint32_t{ZU_MODEM_CTS}
                         << QByteArray(" cts=1 dsr=0 ri=0 cd=0");
    QTest::newRow("all four") << QByteArray("lines cts 1\rlines dsr 1\rlines ri 1\rlines cd 1\r")
                              << QByteArray()
                              << uint32_t{ZU_MODEM_CTS | ZU_MODEM_DSR | ZU_MODEM_RI | ZU_MODEM_CD}
                              << QByteArray(" cts=1 dsr=1 ri=1 cd=1");
    QTest::newRow("cts back to 0") << QByteArray("lines cts 1\rlines cts 0\r") << QByteArray() << 0u
                                   << kNoInputLines;
    // A command changes its own line and leaves the others: CD and DSR go up, CD goes down, DSR
    // remains.
    QTest::newRow("one of two dropped")
        << QByteArray("lines cd 1\rlines dsr 1\rlines cd 0\r") << QByteArray() << uint32_t{ZU_MODEM_DSR}
        << QByteArray(" cts=0 dsr=1 ri=0 cd=0");
    // A refused command changes nothing.
    QTest::newRow("value 2") << QByteArray("lines ri 1\rlines ri 2\r") << QByteArray("?\r\n")
                             << uint32_t{ZU_MODEM_RI} << QByteArray(" cts=0 dsr=0 ri=1 cd=0");
    QTest::newRow("output line") << QByteArray("lines rts 1\r") << QByteArray("?\r\n") << 0u
                                 << kNoInputLines;
    QTest::newRow("upper case") << QByteArray("lines CTS 1\r") << QByteArray("?\r\n") << 0u << kNoInputLines;
    QTest::newRow("no value") << QByteArray("lines cts\r") << QByteArray("?\r\n") << 0u << kNoInputLines;
    QTest::newRow("bare") << QByteArray("lines\r") << QByteArray("?\r\n") << 0u << kNoInputLines;
    QTest::newRow("trailing blank") << QByteArray("lines cts 1 \r") << QByteArray("?\r\n") << 0u
                                    << kNoInputLines;
    QTest::newRow("two digits") << QByteArray("lines cts 10\r") << QByteArray("?\r\n") << 0u
                                << kNoInputLines;
}

void DriverSimulator::inputLines()
{
    QFETCH(QByteArray, commands);
    QFETCH(QByteArray, reply);
    QFETCH(uint32_t, lines);
    QFETCH(QByteArray, statusEnd);
    Port terminal("Quarn Board A");
    QCOMPARE(terminal.ask(commands), reply);
    // A start value that none of the rows expects, so a call that succeeds without storing
    // anything is noticed.
    uint32_t status = 0xff;
    QCOMPARE(ZU_GetModemStatus(terminal.handle, &status), ZU_STATUS(ZU_OK));
    QCOMPARE(status, lines);
    QVERIFY(terminal.ask("status\r").endsWith(statusEnd + "\r\n"));
    // The far end keeps driving them across a close.
    terminal.close();
    Port again("Quarn Board A");
    QCOMPARE(ZU_GetModemStatus(again.handle, &status), ZU_STATUS(ZU_OK));
    QCOMPARE(status, lines);
}

// Nothing is attached to the other channels' input lines; the board's command sets channel A's.
void DriverSimulator::inputLinesOfOtherChannels()
{
    Port terminal("Quarn Board A");
    // The terminal stays open, so CTS and CD are still up on channel A while the other channels
    // are read as 0.
    QCOMPARE(terminal.ask("lines cts 1\rlines cd 1\r"), QByteArray());
    for (const char* description :
         {"Quarn Board B", "Quarn Board C", "Quarn Board D", "QL-2600 A", "QL-1500"}) {
        Port port(description);
        uint32_t status = 0xff;
        QCOMPARE(ZU_GetModemStatus(port.handle, &status), ZU_STATUS(ZU_OK));
        QCOMPARE(status, 0u);
    }
}

void DriverSimulator::breakAnswer()
{
    Port terminal("Quarn Board A");
    // The break ends the command being typed: "ab" is gone, "cd" alone is no command.
    QCOMPARE(terminal.send("echo ab"), ZU_STATUS(ZU_OK));
    QCOMPARE(ZU_SetBreakOn(terminal.handle), ZU_STATUS(ZU_OK));
    QCOMPARE(terminal.ask("cd\r"), QByteArray("break\r\n?\r\n"));
    // Held on, it is one break; released, nothing is answered.
    QCOMPARE(ZU_SetBreakOn(terminal.handle), ZU_STATUS(ZU_OK));
    QCOMPARE(ZU_SetBreakOff(terminal.handle), ZU_STATUS(ZU_OK));
    QCOMPARE(ZU_SetBreakOff(terminal.handle), ZU_STATUS(ZU_OK));
    QCOMPARE(terminal.ask(""), QByteArray());
    QCOMPARE(ZU_SetBreakOn(terminal.handle), ZU_STATUS(ZU_OK));
    QCOMPARE(ZU_SetBreakOff(terminal.handle), ZU_STATUS(ZU_OK));
    QCOMPARE(terminal.ask(""), QByteArray("break\r\n"));
    // A break left on ends with the opening.
    QCOMPARE(ZU_SetBreakOn(terminal.handle), ZU_STATUS(ZU_OK));
    terminal.close();
    Port again("Quarn Board A");
    // Had the break outlasted the close, this call would change nothing and the answer would be
    // empty.
    QCOMPARE(ZU_SetBreakOn(again.handle), ZU_STATUS(ZU_OK));
    QCOMPARE(again.ask(""), QByteArray("break\r\n"));

    Port loop("Quarn Board B");
    QCOMPARE(ZU_SetBreakOn(loop.handle), ZU_STATUS(ZU_OK));
    QCOMPARE(ZU_SetBreakOff(loop.handle), ZU_STATUS(ZU_OK));
    QCOMPARE(loop.send(kEnd), ZU_STATUS(ZU_OK));
    // A loop-back channel adds no byte for a break: the first thing read is the marker itself.
    QCOMPARE(loop.readUntil(kEnd), kEnd);
}

void DriverSimulator::loopBack_data()
{
    QTest::addColumn<QByteArray>("description");
    for (const char* description : {"Quarn Board B", "Quarn Board C", "QL-2600 A", "QL-2600 B", "QL-1500"})
        QTest::newRow(description) << QByteArray(description);
}

void DriverSimulator::loopBack()
{
    QFETCH(QByteArray, description);
    Port port(description);
    QCOMPARE(port.status, ZU_STATUS(ZU_OK));
    QByteArray every(256, '\0');
    // All 256 byte values, zero and the control characters among them, must come back unchanged.
    std::iota(every.begin(), every.end(), 0);
    QCOMPARE(port.send(every + kEnd), ZU_STATUS(ZU_OK));
    QCOMPARE(port.readUntil(kEnd), every + kEnd);
}

void DriverSimulator::loopBackBounded()
{
    constexpr uint32_t kBuffer = 1 << 20;
    Port port("QL-1500");
    QCOMPARE(port.send(QByteArray(kBuffer - 10, 'a')), ZU_STATUS(ZU_OK));
    // Ten bytes of room are left, so ten of the twenty fit and the rest are dropped, though the
    // write still reports success. The last eleven bytes read are therefore one "a" and ten "b".
    QCOMPARE(port.send(QByteArray(20, 'b')), ZU_STATUS(ZU_OK));
    uint32_t queued = 0;
    QCOMPARE(ZU_GetQueueStatus(port.handle, &queued), ZU_STATUS(ZU_OK));
    QCOMPARE(queued, kBuffer);
    QByteArray all(kBuffer, '\0');
    uint32_t read = 0;
    QCOMPARE(ZU_Read(port.handle, all.data(), kBuffer, &read), ZU_STATUS(ZU_OK));
    QCOMPARE(read, kBuffer);
    QCOMPARE(all.right(11), "a" + QByteArray(10, 'b'));

    QCOMPARE(port.send("dropped"), ZU_STATUS(ZU_OK));
    // The reset empties the receive queue; the seven bytes just looped back are gone.
    QCOMPARE(ZU_ResetDevice(port.handle), ZU_STATUS(ZU_OK));
    QCOMPARE(ZU_GetQueueStatus(port.handle, &queued), ZU_STATUS(ZU_OK));
    QCOMPARE(queued, 0u);
}

void DriverSimulator::idleQueueStatus()
{
    Port port("QL-1500");
    for (int i = 0; i < 3; ++i) {
        // The start value shows that the call stores a zero each time. An idle channel is a
        // success with nothing queued, however often it is polled.
        uint32_t queued = 99;
        QCOMPARE(ZU_GetQueueStatus(port.handle, &queued), ZU_STATUS(ZU_OK));
        QCOMPARE(queued, 0u);
    }
}

void DriverSimulator::unplug()
{
    Port terminal("Quarn Board A");
    Port second("Quarn Board B");
    Port control("Quarn Board D");
    // A setting other than the 9600 expected after the return, so that a board that kept its state
    // would show.
    QCOMPARE(ZU_SetBaudRate(terminal.handle, 57600), ZU_STATUS(ZU_OK));
    // Sent without ask(): the board is gone before it could answer the echo.
    QCOMPARE(terminal.send("unplug 1\r"), ZU_STATUS(ZU_OK));

    char byte = 0;
    uint32_t count = 7;
    // The command went to channel A, but the whole board goes, so handles on its other channels
    // fail as well. The count must be set to 0 even when the call fails, hence the 7 stored before
    // it.
    for (const ZU_HANDLE handle : {terminal.handle, second.handle, control.handle}) {
        QCOMPARE(ZU_GetQueueStatus(handle, &count), ZU_STATUS(ZU_DEVICE_LOST));
        QCOMPARE(count, 0u);
        QCOMPARE(ZU_Read(handle, &byte, 1, &count), ZU_STATUS(ZU_DEVICE_LOST));
        QCOMPARE(ZU_Write(handle, &byte, 1, &count), ZU_STATUS(ZU_DEVICE_LOST));
        QCOMPARE(ZU_SetBaudRate(handle, 9600), ZU_STATUS(ZU_DEVICE_LOST));
        count = 7;
        QCOMPARE(ZU_GetModemStatus(handle, &count), ZU_STATUS(ZU_DEVICE_LOST));
        QCOMPARE(count, 0u);
        QCOMPARE(ZU_SetBreakOn(handle), ZU_STATUS(ZU_DEVICE_LOST));
    }
    QVERIFY(!listed("Quarn Board A"));
    QVERIFY(listed("QL-1500"));
    QCOMPARE(Port("Quarn Board A").status, ZU_STATUS(ZU_DEVICE_NOT_FOUND));

    QTRY_VERIFY_WITH_TIMEOUT(listed("Quarn Board A"), 5000);
    // The old handles stay dead, and the board is back as new.
    QCOMPARE(ZU_GetQueueStatus(second.handle, &count), ZU_STATUS(ZU_DEVICE_LOST));
    Port again("Quarn Board A");
    QCOMPARE(again.status, ZU_STATUS(ZU_OK));
    QCOMPARE(again.ask("status\r"),
             QByteArray("baud=9600 data=8 parity=none stop=1 flow=none rts=0 dtr=0 ctl=--") + kNoInputLines +
                 "\r\n");
    // Copied before close() clears it. The first close of a lost handle reports the loss but still
    // gives the handle up, so the second finds it invalid.
    const ZU_HANDLE lost = terminal.handle;
    QCOMPARE(terminal.close(), ZU_STATUS(ZU_DEVICE_LOST));
    QCOMPARE(ZU_Close(lost), ZU_STATUS(ZU_INVALID_HANDLE));
}

void DriverSimulator::stateKeptWhileNamed()
{
    {
        Port terminal("Quarn Board A");
        QCOMPARE(ZU_SetBaudRate(terminal.handle, 4800), ZU_STATUS(ZU_OK));
    }
    // The board is named before and after, so its baud rate survives both the close and the change
    // of list; the single is dropped.
    qputenv("ZUKQIO_SIMULATE", "board,dual");
    QCOMPARE(enumerate().size(), std::size_t{6});
    Port terminal("Quarn Board A");
    // The tenth character is the blank after the number, so "baud=48000" would not pass.
    QCOMPARE(terminal.ask("status\r").left(10), QByteArray("baud=4800 "));
    Port dual("QL-2600 A");
    qputenv("ZUKQIO_SIMULATE", "board");
    QCOMPARE(enumerate().size(), std::size_t{4});
    uint32_t queued = 0;
    // Dropping a name takes the chip away under an open handle, as unplugging does. The board's
    // handle is not touched by it.
    QCOMPARE(ZU_GetQueueStatus(dual.handle, &queued), ZU_STATUS(ZU_DEVICE_LOST));
    QCOMPARE(ZU_GetQueueStatus(terminal.handle, &queued), ZU_STATUS(ZU_OK));
}

// The program's pattern: the receive thread polls and reads, the transmit thread writes, the UI
// thread changes settings and closes; two closers race as the UI and a failed read would.
void DriverSimulator::threeThreadsOneHandle()
{
    constexpr uint64_t kWindow = 1 << 16;
    constexpr uint64_t kEnough = 1 << 20;
    Port port("QL-1500");
    // The threads share this copy, because port.handle is cleared at the end while the value is
    // still needed for both closes.
    const ZU_HANDLE handle = port.handle;
    std::atomic<uint64_t> sent{0};
    std::atomic<uint64_t> received{0};
    std::atomic<bool> inOrder{true};
    // Plain variables are enough for the end results: each is written by one thread and read after
    // that thread has been joined.
    ZU_STATUS readerEnd = ZU_OK;
    ZU_STATUS writerEnd = ZU_OK;

    std::thread reader([&] {
        uint8_t expected = 0;
        std::vector<uint8_t> block(4096);
        for (;;) {
            uint32_t queued = 0;
            uint32_t read = 0;
            ZU_STATUS status = ZU_GetQueueStatus(handle, &queued);
            if (status == ZU_OK && queued > 0)
                status = ZU_Read(handle, block.data(), std::min<uint32_t>(queued, 4096), &read);
            if (status != ZU_OK) {
                readerEnd = status;
                return;
            }
            // The expected byte wraps from 255 to 0 just as the writer's does. After the first
            // mismatch the result stays false.
            for (uint32_t i = 0; i < read; ++i)
                inOrder = inOrder && block[i] == expected++;
            received += read;
        }
    });
    std::thread writer([&] {
        uint8_t next = 0;
        uint8_t block[97];
        for (;;) {
            // Stay within the receive buffer so no byte is dropped.
            if (sent - received > kWindow) {
                std::this_thread::yield();
                // Keeps calling while it waits, so a close is noticed here too.
                if (ZU_GetBitMode(handle, block) == ZU_OK)
                    continue;
            }
            // The wait above uses the block's first byte for the pin state, so the whole block is
            // filled again. If that call failed, control comes here and the write supplies the
            // status that ends the thread.
            for (uint8_t& byte : block)
                byte = next++;
            uint32_t written = 0;
            const ZU_STATUS status = ZU_Write(handle, block, sizeof block, &written);
            if (status != ZU_OK) {
                writerEnd = status;
                return;
            }
            sent += written;
        }
    });

    bool settersOk = true;
    QDeadlineTimer deadline(kPatience);
    for (uint32_t pass = 0; received < kEnough && !deadline.hasExpired(); ++pass) {
        // Runs from 300 to 19200 in steps of 300, then starts over, while the other two threads
        // keep the channel busy.
        const uint32_t baud = 300 * (1 + pass % 64);
        settersOk = settersOk && ZU_SetBaudRate(handle, baud) == ZU_OK &&
                    ZU_SetDataCharacteristics(handle, baud % 4, baud % 3, baud % 5) == ZU_OK &&
                    ((baud & 1) ? ZU_SetRts(handle) : ZU_ClrRts(handle)) == ZU_OK;
    }
    ZU_STATUS closed[2] = {};
    std::thread closer([&] { closed[1] = ZU_Close(handle); });
    // Closing must come before joining the reader and writer, as they loop until a call on the
    // handle fails.
    closed[0] = ZU_Close(handle);
    closer.join();
    reader.join();
    writer.join();
    // Both closes have been made, so the destructor must not pass the same value a third time.
    port.handle = nullptr;

    // Checks wait until all threads are joined. A failed one returns from the function, and
    // destroying a thread that is still joinable would end the program.
    QVERIFY(settersOk);
    QVERIFY(received >= kEnough);
    QVERIFY(inOrder);
    // Either closer may win, so the results are compared as smaller and larger: exactly one
    // succeeds and the other finds the handle invalid.
    QCOMPARE(std::min(closed[0], closed[1]), ZU_STATUS(ZU_OK));
    QCOMPARE(std::max(closed[0], closed[1]), ZU_STATUS(ZU_INVALID_HANDLE));
    QCOMPARE(readerEnd, ZU_STATUS(ZU_INVALID_HANDLE));
    QCOMPARE(writerEnd, ZU_STATUS(ZU_INVALID_HANDLE));
    // The race must leave the channel free to be opened again.
    QCOMPARE(Port("QL-1500").status, ZU_STATUS(ZU_OK));
}

// Provides main() without a GUI application. The moc output is included below because the class
// with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(DriverSimulator)
#include "tst_driversimulator.moc"
