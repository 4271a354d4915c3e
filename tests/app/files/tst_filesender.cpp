// SPDX-License-Identifier: MIT
#include "FileSender.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Both the size of the buffer in taken() and the largest room a test passes. A larger room would
// let take() write past that buffer.
constexpr qint64 kRoom = 4096;

// Turns the length from take() into bytes that QCOMPARE can print: a negative one becomes
// "(failed)", zero an empty array, which equals QByteArray(). The room must not exceed kRoom.
QByteArray taken(FileSender& sender, qint64 room, std::uint32_t buffered)
{
    std::uint8_t piece[kRoom];
    const qint64 length = sender.take(piece, room, buffered);
    return length < 0 ? QByteArray("(failed)") : QByteArray(reinterpret_cast<const char*>(piece), length);
}

} // namespace

class FileSenderTest : public QObject {
    Q_OBJECT

    QTemporaryDir directory;

    QString fileWith(const QByteArray& content)
    {
        // One fixed name: a second call overwrites the first file. On failure the empty path makes
        // the caller's open() fail, so the test stops there.
        const QString path = directory.filePath(QStringLiteral("send.bin"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            return QString();
        return path;
    }

private slots:
    // Unpaced, a large file goes in pieces of the room there is, never more than one buffer's worth.
    void piecesFollowTheRoom()
    {
        // 12298 bytes: after the first 100, 12198 are left, at least three pieces of up to 4096.
        // Steps of 7 run through all 256 byte values before repeating, so zeros and line feeds are
        // sent too.
        QByteArray content;
        for (int i = 0; i < 3 * kRoom + 10; ++i)
            content += char(i * 7);
        QFile file(fileWith(content));
        QVERIFY(file.open(QIODevice::ReadOnly));
        FileSender sender(file, 0ms, 0ms);
        QByteArray got = taken(sender, 100, 0);
        QCOMPARE(got.size(), 100);
        while (got.size() < content.size()) {
            const QByteArray piece = taken(sender, kRoom, 0);
            // An empty piece would keep this loop going for ever, so it fails the test at once.
            QVERIFY(!piece.isEmpty() && piece.size() <= kRoom);
            got += piece;
        }
        QCOMPARE(got, content);
        // All bytes are handed out, but the device still holds 5: the file is not done and 12298 -
        // 5 = 12293 count as sent.
        QVERIFY(!sender.done(5));
        QCOMPARE(sender.sent(5), content.size() - 5);
        QCOMPARE(taken(sender, kRoom, 5), QByteArray());
        QVERIFY(!sender.done(5));
        QVERIFY(sender.done(0));
        QCOMPARE(sender.sent(0), content.size());
    }

    // Each pause starts once the device has every byte handed out, then lasts the delay.
    void pacing_data()
    {
        QTest::addColumn<int>("lineDelay");
        QTest::addColumn<int>("charDelay");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::newRow("after each line") << 30 << 0 << QList<QByteArray>{"ab\n", "\n", "cd"};
        QTest::newRow("after each byte") << 0 << 30 << QList<QByteArray>{"a", "b", "\n", "\n", "c", "d"};
    }

    void pacing()
    {
        QFETCH(int, lineDelay);
        QFETCH(int, charDelay);
        QFETCH(QList<QByteArray>, pieces);
        QFile file(fileWith("ab\n\ncd"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        FileSender sender(file, std::chrono::milliseconds(lineDelay), std::chrono::milliseconds(charDelay));
        QSignalSpy resumed(&sender, &FileSender::resumed);
        // The caller's side of the pacing: take a piece, report it as still buffered, then report
        // an empty buffer and wait for resumed before taking again.
        for (int i = 0; i < pieces.size(); ++i) {
            QCOMPARE(taken(sender, kRoom, 0), pieces[i]);
            if (i + 1 == pieces.size())
                break;
            const auto handedOut = std::uint32_t(pieces[i].size());
            // Still in the buffer: no pause yet, nothing more.
            QCOMPARE(taken(sender, kRoom, handedOut), QByteArray());
            // Started before the take that reports an empty buffer, since that take begins the
            // pause.
            QElapsedTimer since;
            since.start();
            QCOMPARE(taken(sender, kRoom, 0), QByteArray());
            QCOMPARE(taken(sender, kRoom, 0), QByteArray());
            QVERIFY(resumed.wait(1000));
            // Each row sets one delay and leaves the other 0, so the larger is the one in force.
            // With 30 ms, 29 passes, as elapsed() drops fractions.
            QVERIFY(since.elapsed() >= std::max(lineDelay, charDelay) - 1);
        }
        // No pause is awaited after the last piece: three pieces give two signals, six give five.
        QCOMPARE(resumed.count(), pieces.size() - 1);
    }

    void emptyFileIsDoneAtOnce()
    {
        QFile file(fileWith(QByteArray()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        FileSender sender(file, 0ms, 0ms);
        QCOMPARE(taken(sender, kRoom, 0), QByteArray());
        QVERIFY(sender.done(0));
    }

    // Reading the process's own memory at address 0 fails.
    void readFailureIsReported()
    {
        // Opening this file succeeds and only the read fails, so the error has to come out of
        // take().
        QFile file(QStringLiteral("/proc/self/mem"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        FileSender sender(file, 0ms, 0ms);
        QCOMPARE(taken(sender, kRoom, 0), QByteArray("(failed)"));
        QVERIFY(!file.errorString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(FileSenderTest)
#include "tst_filesender.moc"
