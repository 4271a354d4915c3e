// SPDX-License-Identifier: MIT
#include "FileName.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks that a file name keeps its raw bytes, both as a command-line argument and as text taken
// from a dialog. The data-driven test creates its entries through POSIX calls, which take the
// bytes as they are, then decodes the chosen path the lossy way and expects FileName to find the
// entry on disk again. Where two entries fit the same text, the expected path keeps the
// replacement character instead of picking one.
bool createByBytes(const QByteArray& path)
{
    // O_EXCL makes a second entry of the same bytes fail, so a row cannot pass by opening a file
    // it already made.
    const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return file >= 0 && ::close(file) == 0;
}

} // namespace

class TestFileName : public QObject {
    Q_OBJECT
private slots:
    void argumentKeepsItsBytes();
    void chosenNameFoundByItsBytes_data();
    void chosenNameFoundByItsBytes();
};

void TestFileName::argumentKeepsItsBytes()
{
    const FileName name = FileName::fromArgument("/tmp/caf\xe9.quarn");
    QCOMPARE(name.bytes(), QByteArray("/tmp/caf\xe9.quarn"));
    // The bytes stay raw while the shown form spells the bad byte out as four plain characters.
    QCOMPARE(name.shown(), QStringLiteral("/tmp/caf\\xe9.quarn"));
    QVERIFY(FileName::fromArgument("").isEmpty());
}

void TestFileName::chosenNameFoundByItsBytes_data()
{
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QByteArray>("found");
    QTest::newRow("UTF-8 name") << QByteArrayList{"gr\xc3\xbc\xc3\x9f.quarn"}
                                << QByteArray("gr\xc3\xbc\xc3\x9f.quarn")
                                << QByteArray("gr\xc3\xbc\xc3\x9f.quarn");
    QTest::newRow("Latin-1 file") << QByteArrayList{"caf\xe9.quarn"} << QByteArray("caf\xe9.quarn")
                                  << QByteArray("caf\xe9.quarn");
    // The folder comes before the file in it because the entries are created in list order. Here
    // the folder's own name also has to be found by its bytes.
    QTest::newRow("Latin-1 folder") << QByteArrayList{"d\xe9j\xe0/", "d\xe9j\xe0/s.quarn"}
                                    << QByteArray("d\xe9j\xe0/s.quarn") << QByteArray("d\xe9j\xe0/s.quarn");
    // Both read as "caf\uFFFD.quarn": neither is taken for the other.
    QTest::newRow("two names read alike")
        << QByteArrayList{"caf\xe9.quarn", "caf\xe8.quarn"} << QByteArray("caf\xe9.quarn")
        << QByteArray("caf\xef\xbf\xbd.quarn");
}

void TestFileName::chosenNameFoundByItsBytes()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, found);
    QTemporaryDir folder;
    const QByteArray base = QFile::encodeName(folder.path()) + '/';
    for (const QByteArray& entry : entries) {
        if (entry.endsWith('/'))
            QVERIFY(::mkdir((base + entry).constData(), 0700) == 0);
        else
            QVERIFY(createByBytes(base + entry));
    }
    // What a dialog gives for it: the bytes as read, each byte that is no UTF-8 a U+FFFD.
    const QString dialogText = QString::fromUtf8(base + chosen);
    // For "caf\xe9.quarn" alone the text holds U+FFFD, yet the result must end in the single byte
    // e9. With "caf\xe8.quarn" beside it the result ends in ef bf bd, the UTF-8 form of U+FFFD.
    QCOMPARE(FileName::fromText(dialogText).bytes(), base + found);
}

QTEST_APPLESS_MAIN(TestFileName)
#include "tst_filename.moc"
