// SPDX-License-Identifier: MIT
// CUart against the real driver library with one simulated Quarn Board attached.
#include "Uart.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

namespace {

// Both the number of entries the board lists and the channel count reported for each of them.
constexpr std::uint32_t kBoardChannels = 4;
constexpr std::uint32_t kBoardType = 7;
constexpr std::uint32_t kCapacity = 4096;
// Upper limit for a wait, in milliseconds. The loops end as soon as the data is there, so only a
// failing run takes this long.
constexpr int kPatienceMs = 5000;

// A board's four channels listed in order; the count is 0 while it is unplugged.
std::uint32_t listedBoardChannels(CUart& uart)
{
    // The location modulo 16 must run 1, 2, 3, 4 in list order. A list that breaks this gives 0,
    // so a caller waiting for 4 simply polls again.
    const std::uint32_t count = uart.EnumerateDevices();
    for (std::uint32_t index = 0; index < count; ++index) {
        if (uart.GetLocationId(index) % 16 != index + 1 || uart.GetChannelCount(index) != kBoardChannels)
            return 0;
    }
    return count;
}

// A write that is only partly taken counts as a failure; there is no retry for the rest.
void send(CUart& uart, const QByteArray& bytes)
{
    std::uint32_t written = 0;
    QCOMPARE(uart.Write(bytes.constData(), std::uint32_t(bytes.size()), written), ZU_STATUS(ZU_OK));
    QCOMPARE(written, std::uint32_t(bytes.size()));
}

// Reads until the received bytes end with a line end, a read fails or patience runs out.
QByteArray receiveLine(CUart& uart, ZU_STATUS* failure = nullptr)
{
    // Bytes from several reads are joined, so a line may arrive in pieces. Lines that arrive
    // together are returned together, since only the end of the data is tested.
    QByteArray received;
    QDeadlineTimer deadline(kPatienceMs);
    char buffer[kCapacity];
    while (!received.endsWith("\r\n") && !deadline.hasExpired()) {
        // A read that finds nothing queued succeeds with 0 bytes, so this loop polls until data
        // comes or the deadline passes.
        std::uint32_t got = 0;
        const ZU_STATUS status = uart.Read(buffer, kCapacity, got);
        if (status != ZU_OK) {
            // Written only when a read fails, so the caller must set a start value; after a
            // timeout it is unchanged.
            if (failure != nullptr)
                *failure = status;
            break;
        }
        received.append(buffer, got);
    }
    return received;
}

} // namespace

// Each test starts with its own CUart objects and nothing open. The first channel takes text
// commands ending in "\r" and answers in lines ending in "\r\n", which is how the tests see what
// the firmware received.
class TestUartBoard : public QObject {
    Q_OBJECT

private slots:
    void listsTheBoardsFourChannels();
    void settingsReachTheFirmware_data();
    void settingsReachTheFirmware();
    void floodArrivesInBoundedReads();
    void controlByteResetsTheBoard();
    void linesAndBreakReachTheFirmware();
    void unpluggedBoardFailsAndComesBack();

private:
    void openTerminal(CUart& uart);
};

void TestUartBoard::openTerminal(CUart& uart)
{
    QCOMPARE(uart.EnumerateDevices(), kBoardChannels);
    QCOMPARE(uart.OpenDevice(0), ZU_STATUS(ZU_OK));
}

void TestUartBoard::listsTheBoardsFourChannels()
{
    CUart uart;
    QCOMPARE(uart.EnumerateDevices(), kBoardChannels);
    QSet<QByteArray> descriptions;
    for (std::uint32_t index = 0; index < kBoardChannels; ++index) {
        QCOMPARE(uart.GetLocationId(index) % 16, index + 1);
        QCOMPARE(uart.GetChannelCount(index), kBoardChannels);
        QCOMPARE(QByteArray(uart.GetTypeName(index).get()), QByteArray("QL-4700"));
        descriptions.insert(QByteArray(uart.GetDescription(index).get()));
    }
    // A set drops duplicates, so a size of 4 proves the descriptions differ. Two equal ones would
    // make opening by description ambiguous.
    QCOMPARE(descriptions.size(), int(kBoardChannels));

    // Opening goes by description, so each entry opens its own channel: the third loops back.
    QCOMPARE(uart.OpenDevice(2), ZU_STATUS(ZU_OK));
    send(uart, "loop\r\n");
    QCOMPARE(receiveLine(uart), QByteArray("loop\r\n"));
    QCOMPARE(uart.CloseDevice(), ZU_STATUS(ZU_OK));
}

// The numbers are the codes CUart takes, not the values shown: data bits 0 reads back as 8 and 1
// as 7, parity 2 as even, flow 3 as xonxoff. The second row changes every setting from the first.
void TestUartBoard::settingsReachTheFirmware_data()
{
    QTest::addColumn<std::uint32_t>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("flow");
    QTest::addColumn<std::uint32_t>("rts");
    QTest::addColumn<std::uint32_t>("dtr");
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("8N1") << 115200u << 0 << 0 << 0 << 0 << 1u << 0u
                         << QByteArray("baud=115200 data=8 parity=none stop=1 flow=none rts=1 dtr=0 ctl=-- "
                                       "cts=0 dsr=0 ri=0 cd=0\r\n");
    QTest::newRow("7E2 xon/xoff") << 9600u << 1 << 2 << 2 << 3 << 0u << 1u
                                  << QByteArray("baud=9600 data=7 parity=even stop=2 flow=xonxoff rts=0 "
                                                "dtr=1 ctl=-- cts=0 dsr=0 ri=0 cd=0\r\n");
}

void TestUartBoard::settingsReachTheFirmware()
{
    QFETCH(std::uint32_t, baud);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QFETCH(int, parity);
    QFETCH(int, flow);
    QFETCH(std::uint32_t, rts);
    QFETCH(std::uint32_t, dtr);
    QFETCH(QByteArray, status);
    CUart uart;
    openTerminal(uart);
    QCOMPARE(uart.SetBaudRate(baud), ZU_STATUS(ZU_OK));
    QCOMPARE(uart.SetFlowControl(std::uint16_t(flow)), ZU_STATUS(ZU_OK));
    QCOMPARE(uart.SetParity(std::uint8_t(parity)), ZU_STATUS(ZU_OK));
    QCOMPARE(uart.SetStopBits(std::uint8_t(stopBits)), ZU_STATUS(ZU_OK));
    // Parity, stop bits and data bits go out together, so this last of the three calls carries
    // them all; the status line shows whether the earlier two survived.
    QCOMPARE(uart.SetDataBits(std::uint8_t(dataBits)), ZU_STATUS(ZU_OK));
    QCOMPARE(uart.SetRts(rts), ZU_STATUS(ZU_OK));
    QCOMPARE(uart.SetDtr(dtr), ZU_STATUS(ZU_OK));
    send(uart, "status\r");
    QCOMPARE(receiveLine(uart), status);
    QCOMPARE(uart.CloseDevice(), ZU_STATUS(ZU_OK));
}

void TestUartBoard::floodArrivesInBoundedReads()
{
    constexpr int kFloodBytes = 100000;
    CUart uart;
    openTerminal(uart);
    send(uart, "flood " + QByteArray::number(kFloodBytes) + "\r");
    QByteArray received;
    QDeadlineTimer deadline(kPatienceMs);
    char buffer[kCapacity];
    // Ends on the byte count, not on a line end, because the flood contains line ends of its own.
    // At 4096 bytes a read, 100000 bytes take at least 25 reads.
    while (received.size() < kFloodBytes && !deadline.hasExpired()) {
        std::uint32_t got = 0;
        QCOMPARE(uart.Read(buffer, kCapacity, got), ZU_STATUS(ZU_OK));
        QVERIFY(got <= kCapacity);
        received.append(buffer, got);
    }
    // Equality also catches surplus bytes delivered by the last read.
    QCOMPARE(received.size(), kFloodBytes);
    for (char c : received)
        QVERIFY((c >= ' ' && c <= '~') || c == '\r' || c == '\n');
    QVERIFY(received.endsWith("\r\n"));
    QCOMPARE(uart.CloseDevice(), ZU_STATUS(ZU_OK));
}

void TestUartBoard::controlByteResetsTheBoard()
{
    CUart terminal;
    // A second channel object with its own list and handle, so two channels of one board are open
    // at the same time.
    CUart board;
    openTerminal(terminal);
    QCOMPARE(board.EnumerateDevices(), kBoardChannels);
    QCOMPARE(board.OpenDevice(3), ZU_STATUS(ZU_OK));
    // The mode is set before the control bytes are sent on this channel.
    QCOMPARE(board.SetBitMode(7, 1), ZU_STATUS(ZU_OK));
    send(board, QByteArray(1, '\x04'));
    send(board, QByteArray(1, '\x06'));
    // The ready line is taken out first, so that the next receiveLine() returns the answer to the
    // status command.
    QCOMPARE(receiveLine(terminal), QByteArray("Quarn Board ready\r\n"));
    send(terminal, "status\r");
    // The status shows the last control byte sent, 06; before any was sent the field reads "--".
    QVERIFY(receiveLine(terminal).contains(" ctl=06 "));
    QCOMPARE(board.CloseDevice(), ZU_STATUS(ZU_OK));
    QCOMPARE(terminal.CloseDevice(), ZU_STATUS(ZU_OK));
}

void TestUartBoard::linesAndBreakReachTheFirmware()
{
    CUart terminal;
    openTerminal(terminal);
    std::uint32_t lines = 0xff;
    QCOMPARE(terminal.GetModemStatus(lines), ZU_STATUS(ZU_OK));
    QCOMPARE(lines, 0u);
    // Three commands in one write. The echo comes last, so its answer shows that the two line
    // changes before it have been handled, and the query below needn't wait.
    send(terminal, "lines dsr 1\rlines ri 1\recho set\r");
    QCOMPARE(receiveLine(terminal), QByteArray("set\r\n"));
    QCOMPARE(terminal.GetModemStatus(lines), ZU_STATUS(ZU_OK));
    QCOMPARE(lines, std::uint32_t{ZU_MODEM_DSR | ZU_MODEM_RI});
    // Switching the break on and off again yields a single "break" line.
    QCOMPARE(terminal.SetBreak(1), ZU_STATUS(ZU_OK));
    QCOMPARE(terminal.SetBreak(0), ZU_STATUS(ZU_OK));
    QCOMPARE(receiveLine(terminal), QByteArray("break\r\n"));
    QCOMPARE(terminal.CloseDevice(), ZU_STATUS(ZU_OK));
}

void TestUartBoard::unpluggedBoardFailsAndComesBack()
{
    CUart terminal;
    CUart list;
    openTerminal(terminal);
    send(terminal, "unplug 2\r");
    ZU_STATUS failure = ZU_OK;
    // The read fails before any byte arrives, so the result is empty; the status check below tells
    // this from a plain timeout.
    QCOMPARE(receiveLine(terminal, &failure), QByteArray());
    QVERIFY(failure != ZU_OK);
    // The status is left unchecked because the device is gone; what matters is that the channel
    // counts as closed and can be opened again.
    terminal.CloseDevice();
    QCOMPARE(terminal.IsOpen(), 0);
    // Must come before the wait below, while the board is still unplugged.
    QCOMPARE(list.EnumerateDevices(), 0u);
    // The macro evaluates its expression again and again until it matches, so each try is a fresh
    // listing.
    QTRY_COMPARE_WITH_TIMEOUT(listedBoardChannels(list), kBoardChannels, kPatienceMs);
    // The terminal object lists again for itself, as the polling above refreshed only the other
    // object's list.
    QCOMPARE(terminal.EnumerateDevices(), kBoardChannels);
    QCOMPARE(terminal.OpenDevice(0), ZU_STATUS(ZU_OK));
    QCOMPARE(terminal.CloseDevice(), ZU_STATUS(ZU_OK));
}

QTEST_GUILESS_MAIN(TestUartBoard)
#include "tst_uart_board.moc"
