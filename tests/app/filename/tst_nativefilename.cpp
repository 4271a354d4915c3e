// SPDX-License-Identifier: MIT
#include "NativeFileName.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Checks that a file name keeps its exact bytes on the way through a QString, even when they are
// not UTF-8. decode turns each byte that belongs to no valid character into a lone low surrogate,
// 0xDC00 plus the byte, and encode turns it back. open is tried with such names on real files, and
// fromDialog has to find the bytes again for a name in which they were already lost. The folders
// are temporary and new for each row, so the tests share nothing.
class TestNativeFileName : public QObject {
    Q_OBJECT
private slots:
    void keepsTheBytes_data();
    void keepsTheBytes();
    void opensByTheBytes_data();
    void opensByTheBytes();
    void dialogNameFoundByItsBytes_data();
    void dialogNameFoundByItsBytes();
};

void TestNativeFileName::keepsTheBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii") << QByteArray("settings.quarn") << QStringLiteral("settings.quarn");
    QTest::newRow("utf-8") << QByteArray("b\xc3\xa4r \xe2\x82\xac \xf0\x9f\x98\x80")
                           << QString::fromUtf8("b\xc3\xa4r \xe2\x82\xac \xf0\x9f\x98\x80");
    // The byte e4 would start a three-byte character, but an r follows, so it is escaped as
    // U+DCE4.
    QTest::newRow("latin-1") << QByteArray("b\xe4r") << QString::fromUtf16(u"b\xdce4r");
    QTest::newRow("lone continuation") << QByteArray("\x80x") << QString::fromUtf16(u"\xdc80x");
    // Each byte of an unfinished character is escaped by itself, so none is lost.
    QTest::newRow("cut sequence") << QByteArray("a\xe2\x82") << QString::fromUtf16(u"a\xdce2\xdc82");
    // Read loosely, these two bytes would be a '/', which would split the name into a folder and a
    // file.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QString::fromUtf16(u"\xdcc0\xdcaf");
    // These bytes spell U+DC80, which is also the escape for the byte 80. Taken as a character,
    // two different names would decode to the same string.
    QTest::newRow("encoded surrogate")
        << QByteArray("\xed\xb2\x80") << QString::fromUtf16(u"\xdced\xdcb2\xdc80");
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80")
                                    << QString::fromUtf16(u"\xdcf4\xdc90\xdc80\xdc80");
    // The emoji ends in a low surrogate of its own, so encode must tell the half of a pair from
    // the escape that follows it.
    QTest::newRow("escape after a pair")
        << QByteArray("\xf0\x9f\x98\x80\xff") << QString::fromUtf8("\xf0\x9f\x98\x80") + QChar(0xdcff);
    QByteArray every;
    // Starts at 1 because a file name cannot hold a NUL.
    for (int byte = 1; byte < 256; ++byte)
        every += static_cast<char>(byte);
    QString everyName;
    // In rising order no lead byte is followed by a continuation byte, so everything from 80 up is
    // escaped.
    for (int byte = 1; byte < 256; ++byte)
        everyName += QChar(byte < 0x80 ? byte : 0xdc00 + byte);
    QTest::newRow("every byte") << every << everyName;
}

void TestNativeFileName::keepsTheBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString name = NativeFileName::decode(bytes);
    QCOMPARE(name, expected);
    QCOMPARE(NativeFileName::encode(name), bytes);
}

void TestNativeFileName::opensByTheBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("utf-8") << QByteArray("b\xc3\xa4r.quarn");
    QTest::newRow("latin-1") << QByteArray("b\xe4r.quarn");
}

void TestNativeFileName::opensByTheBytes()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.path()) + '/' + bytes;
    const QString name = NativeFileName::decode(path);

    QFile written;
    QVERIFY(NativeFileName::open(written, name, QIODevice::WriteOnly));
    QCOMPARE(written.write("first"), 5);
    written.close();
    QFile appended;
    // WriteOnly alone empties the file, as the end of this test shows; Append keeps "first" in it.
    QVERIFY(NativeFileName::open(appended, name, QIODevice::WriteOnly | QIODevice::Append));
    QCOMPARE(appended.write(" second"), 7);
    appended.close();

    // The system sees the very bytes it was given.
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(descriptor >= 0);
    char seen[32] = {};
    // 5 and 7 bytes from the two writes. The zeros in the rest of the array end the string for the
    // compare below.
    QCOMPARE(::read(descriptor, seen, sizeof seen), 12);
    ::close(descriptor);
    QCOMPARE(QByteArray(seen), QByteArray("first second"));

    QFile read;
    QVERIFY(NativeFileName::open(read, name, QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), QByteArray("first second"));
    QFile truncated;
    QVERIFY(NativeFileName::open(truncated, name, QIODevice::WriteOnly));
    truncated.close();
    QFile empty;
    QVERIFY(NativeFileName::open(empty, name, QIODevice::ReadOnly));
    QCOMPARE(empty.size(), 0);
    QFile missing;
    // The added escape stands for one more byte, ff, so this names a file that was never made, and
    // opening it for reading must not create it.
    QVERIFY(!NativeFileName::open(missing, name + QChar(0xdcff), QIODevice::ReadOnly));
}

void TestNativeFileName::dialogNameFoundByItsBytes_data()
{
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QByteArray>("chosen");
    // Differs from the chosen name only where two entries read alike; there the U+FFFD stays in
    // the name.
    QTest::addColumn<QByteArray>("found");
    QTest::newRow("utf-8") << QByteArrayList{"b\xc3\xa4r.quarn"} << QByteArray("b\xc3\xa4r.quarn")
                           << QByteArray("b\xc3\xa4r.quarn");
    QTest::newRow("latin-1 file") << QByteArrayList{"b\xe4r.quarn"} << QByteArray("b\xe4r.quarn")
                                  << QByteArray("b\xe4r.quarn");
    // The folder comes before the file in it, since entries are made in this order; the slash at
    // its end marks it as a folder.
    QTest::newRow("latin-1 folder") << QByteArrayList{"d\xe9j\xe0/", "d\xe9j\xe0/s.quarn"}
                                    << QByteArray("d\xe9j\xe0/s.quarn") << QByteArray("d\xe9j\xe0/s.quarn");
    // Both read as "b\uFFFDr.quarn": neither is taken for the other.
    QTest::newRow("two names read alike")
        << QByteArrayList{"b\xe4r.quarn", "b\xe5r.quarn"} << QByteArray("b\xe4r.quarn")
        << QByteArray("b\xef\xbf\xbdr.quarn");
}

void TestNativeFileName::dialogNameFoundByItsBytes()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, found);
    QTemporaryDir folder;
    const QByteArray base = QFile::encodeName(folder.path()) + '/';
    for (const QByteArray& entry : entries) {
        const QByteArray path = base + entry;
        // If open fails, close gets -1 and returns -1 as well, so the one check below covers both
        // calls.
        const int made = entry.endsWith('/')
                             ? ::mkdir(path.constData(), 0700)
                             : ::close(::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        QCOMPARE(made, 0);
    }
    // What Qt's dialog gives: each byte that is no UTF-8 a U+FFFD.
    QCOMPARE(NativeFileName::encode(NativeFileName::fromDialog(QString::fromUtf8(base + chosen))),
             base + found);
}

QTEST_APPLESS_MAIN(TestNativeFileName)
#include "tst_nativefilename.moc"
