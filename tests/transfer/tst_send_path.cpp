// SPDX-License-Identifier: MIT
#include "FakeLibrary.h"
#include "Quarnthread.h"
#include "SendPath.h"
#include "SendSource.h"
#include "Uart.h"

#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <cstring>

namespace {

// Gives its bytes as fast as there is room; with fails set it gives none and says so.
class ScriptedSource : public SendSource {
public:
    explicit ScriptedSource(QByteArray bytes, bool fails = false) : bytes(std::move(bytes)), fails(fails) {}

    qint64 take(std::uint8_t* into, qint64 room, std::uint32_t) override
    {
        if (fails)
            return -1;
        const qint64 length = std::min(room, qint64(bytes.size()) - given);
        std::memcpy(into, bytes.constData() + given, std::size_t(length));
        given += length;
        return length;
    }

    bool done(std::uint32_t buffered) const override { return given == bytes.size() && buffered == 0; }

private:
    const QByteArray bytes;
    const bool fails;
    qint64 given = 0;
};

} // namespace

// The order in which offered bytes and a source's bytes reach the device, with an unstarted
// transmit worker whose passes the test runs itself.
class tst_send_path : public QObject {
    Q_OBJECT

    FakeLibrary library{FAKE_LIBRARY};
    FakeDriver* driver = nullptr;
    std::unique_ptr<CUart> uart;
    std::unique_ptr<TOutThread> out;
    std::unique_ptr<SendPath> path;

    // Transmit passes and the feeds they ask for, until the line has been quiet for a pass.
    QByteArray drain()
    {
        for (int pass = 0; pass < 100; ++pass) {
            out->SendPending();
            QCoreApplication::processEvents();
            if (out->Room() == kTransferBufferSize) {
                QCoreApplication::processEvents();
                if (out->Room() == kTransferBufferSize)
                    break;
            }
        }
        return QByteArray::fromStdString(driver->writtenSoFar());
    }

private slots:
    void initTestCase()
    {
        driver = library.driver();
        QVERIFY(driver);
    }

    void init()
    {
        driver->reset();
        driver->devices = {makeDevice(5, 0x2001, "S1", "Single")};
        uart = std::make_unique<CUart>();
        QCOMPARE(uart->EnumerateDevices(), 1u);
        QCOMPARE(uart->OpenDevice(0), ZU_STATUS(0));
        out = std::make_unique<TOutThread>(uart.get());
        path = std::make_unique<SendPath>();
    }

    void cleanup()
    {
        path.reset();
        out.reset();
        uart.reset();
    }

    void sourceGoesBetweenWhatCameBeforeAndWhatCameDuring_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("sourceSize");
        QTest::newRow("small") << 2 << 4;
        // More than one buffer's worth ahead of the source, and a source of several.
        QTest::newRow("larger than the buffer") << 5000 << 10000;
    }

    void sourceGoesBetweenWhatCameBeforeAndWhatCameDuring()
    {
        QFETCH(int, before);
        QFETCH(int, sourceSize);
        const QByteArray typedBefore(before, 'b');
        const QByteArray file(sourceSize, 'F');
        ScriptedSource source(file);
        QObject::connect(path.get(), &SendPath::sourceDone, path.get(), &SendPath::endSource);
        QSignalSpy done(path.get(), &SendPath::sourceDone);

        // Offered while no worker is attached: it waits.
        path->offer(typedBefore);
        QCOMPARE(out->Room(), std::uint32_t(kTransferBufferSize));
        path->attach(out.get());
        path->beginSource(source);
        path->offer("during");

        QCOMPARE(drain(), typedBefore + file + "during");
        QCOMPARE(done.count(), 1);
        QVERIFY(!path->hasSource());
    }

    void failedSourceHoldsBackWhatCameDuringItUntilItEnds()
    {
        ScriptedSource source({}, true);
        QSignalSpy failed(path.get(), &SendPath::sourceFailed);
        path->attach(out.get());
        path->offer("before");
        path->beginSource(source);
        path->offer("during");
        QCOMPARE(drain(), QByteArray("before"));
        QVERIFY(failed.count() >= 1);
        path->endSource();
        QCOMPARE(drain(), QByteArray("beforeduring"));
    }

    void detachDropsWhatWaitsForTheConnection()
    {
        path->attach(out.get());
        path->offer(QByteArray(2 * kTransferBufferSize, 'x'));
        QCOMPARE(path->inBuffer(), std::uint32_t(kTransferBufferSize));
        path->detach();
        QCOMPARE(path->inBuffer(), 0u);
        TOutThread next(uart.get());
        path->attach(&next);
        QCOMPARE(next.Room(), std::uint32_t(kTransferBufferSize));
    }

    // What a repeating sender asks before each turn, and what tells a share to read its clients again.
    void tellsWhetherAnOfferStillWaits()
    {
        QSignalSpy emptied(path.get(), &SendPath::queueEmptied);
        const SendPath::Position waitingAlone = path->offer("w");
        QVERIFY(path->isQueued(waitingAlone));
        path->attach(out.get());
        QVERIFY(!path->isQueued(waitingAlone));
        QCOMPARE(emptied.count(), 1);
        const SendPath::Position bulk = path->offer(QByteArray(2 * kTransferBufferSize, 'x'));
        const SendPath::Position behind = path->offer("m");
        QCOMPARE(behind, bulk + 1);
        QVERIFY(path->isQueued(bulk));
        QVERIFY(path->isQueued(behind));
        QCOMPARE(emptied.count(), 1);
        drain();
        QVERIFY(!path->isQueued(behind));
        QCOMPARE(emptied.count(), 2);

        // Dropped with the connection counts as gone, so a new offer is not held behind it.
        const SendPath::Position dropped = path->offer(QByteArray(2 * kTransferBufferSize, 'y'));
        QCOMPARE(emptied.count(), 2);
        path->detach();
        QVERIFY(!path->isQueued(dropped));
        QCOMPARE(emptied.count(), 3);
    }
};

QTEST_MAIN(tst_send_path)
#include "tst_send_path.moc"
