// SPDX-License-Identifier: MIT
// The idle wait of ZU_GetQueueStatus on both kinds of channel: it ends when bytes arrive or the
// device goes away, and with nothing happening it returns on its own within its bound.
#include "DriverListing.h"
#include "PseudoTerminal.h"
#include "ZUkqio.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The wait may last up to 20 ms; this is only far enough from it to tell it from a hang.
constexpr auto kWaitBound = 500ms;
constexpr auto kEventDelay = 200ms;
constexpr auto kPatience = 5s;

// Queue status called over and over on one handle from a thread of its own, until it reports
// bytes or fails.
class Waiter {
public:
    explicit Waiter(ZU_HANDLE handle) : thread([this, handle] { run(handle); }) {}
    ~Waiter() { thread.join(); }

    std::atomic<ZU_STATUS> status{ZU_OK};
    std::atomic<uint32_t> bytes{0};
    std::atomic<int> emptyReturns{0};
    std::atomic<bool> done{false};

private:
    void run(ZU_HANDLE handle)
    {
        const Clock::time_point deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline) {
            uint32_t queued = 0;
            status = ZU_GetQueueStatus(handle, &queued);
            if (status != ZU_OK || queued != 0) {
                bytes = queued;
                break;
            }
            ++emptyReturns;
        }
        done = true;
    }

    std::thread thread;
};

} // namespace

class DriverWaits : public QObject {
    Q_OBJECT

    std::unique_ptr<PseudoTerminal> pty;
    ZU_HANDLE handle = nullptr;

    // Opens the row's channel: the board's loop-back channel B, or a pseudo-terminal.
    void open(bool serialPort)
    {
        if (serialPort) {
            pty = std::make_unique<PseudoTerminal>();
            QVERIFY(pty->isValid());
            qputenv("ZUKQIO_PORTS", pty->portPath());
        }
        enumerate();
        const QByteArray description = serialPort ? pty->portPath() : QByteArray("Quarn Board B");
        QCOMPARE(ZU_OpenEx(description.constData(), ZU_OPEN_BY_DESCRIPTION, &handle), ZU_STATUS(ZU_OK));
    }

    // Bytes from the far end: written by the far end of the pseudo-terminal, or on the
    // loop-back channel's own handle while the other thread waits on it.
    void arrive(const QByteArray& bytes)
    {
        if (pty) {
            QVERIFY(pty->send(bytes));
            return;
        }
        uint32_t written = 0;
        QCOMPARE(ZU_Write(handle, bytes.constData(), uint32_t(bytes.size()), &written), ZU_STATUS(ZU_OK));
        QCOMPARE(written, uint32_t(bytes.size()));
    }

private slots:
    void cleanup()
    {
        ZU_Close(handle);
        handle = nullptr;
        pty.reset();
        qunsetenv("ZUKQIO_PORTS");
    }

    void waits_data()
    {
        QTest::addColumn<bool>("serialPort");
        QTest::newRow("simulated") << false;
        QTest::newRow("pseudo-terminal") << true;
    }

    void idleWaitReturnsWithinItsBound_data() { waits_data(); }
    void idleWaitReturnsWithinItsBound()
    {
        QFETCH(bool, serialPort);
        open(serialPort);
        const Clock::time_point start = Clock::now();
        uint32_t queued = 1;
        QCOMPARE(ZU_GetQueueStatus(handle, &queued), ZU_STATUS(ZU_OK));
        QCOMPARE(queued, 0u);
        QVERIFY(Clock::now() - start < kWaitBound);
    }

    void arrivingBytesEndTheWait_data() { waits_data(); }
    void arrivingBytesEndTheWait()
    {
        QFETCH(bool, serialPort);
        open(serialPort);
        {
            Waiter waiter(handle);
            std::this_thread::sleep_for(kEventDelay);
            arrive("x");
            QTRY_VERIFY(waiter.done);
            QCOMPARE(waiter.status.load(), ZU_STATUS(ZU_OK));
            QCOMPARE(waiter.bytes.load(), 1u);
            // Waits of up to 20 ms each, not a clock ticking every millisecond.
            QVERIFY2(waiter.emptyReturns < 40, qPrintable(QString::number(waiter.emptyReturns)));
        }
    }

    // Last: an unplugged board stays away for a second.
    void lostDeviceEndsTheWait_data() { waits_data(); }
    void lostDeviceEndsTheWait()
    {
        QFETCH(bool, serialPort);
        open(serialPort);
        ZU_HANDLE firmware = nullptr;
        if (!serialPort)
            QCOMPARE(ZU_OpenEx("Quarn Board A", ZU_OPEN_BY_DESCRIPTION, &firmware), ZU_STATUS(ZU_OK));
        {
            Waiter waiter(handle);
            std::this_thread::sleep_for(kEventDelay);
            if (serialPort) {
                pty->closeFarEnd();
            } else {
                uint32_t written = 0;
                QCOMPARE(ZU_Write(firmware, "unplug 1\r", 9, &written), ZU_STATUS(ZU_OK));
            }
            QTRY_VERIFY(waiter.done);
            QCOMPARE(waiter.status.load(), ZU_STATUS(ZU_DEVICE_LOST));
            QVERIFY2(waiter.emptyReturns < 40, qPrintable(QString::number(waiter.emptyReturns)));
        }
        ZU_Close(firmware);
    }
};

QTEST_GUILESS_MAIN(DriverWaits)
#include "tst_driverwaits.moc"
