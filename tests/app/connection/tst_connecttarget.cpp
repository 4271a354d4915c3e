// SPDX-License-Identifier: MIT
#include "ConnectTarget.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Entry = ConnectTarget::Entry;

// Checks how a name given to connect to is matched against the listed entries by
// ConnectTarget::find(), and which unlisted names portToAdd() accepts as new ports. initTestCase()
// first builds a small device tree in a temporary folder: a file in place of the tty and two links
// leading to it. The rows name these through placeholders such as <tty>, which the test functions
// replace with the real paths, as the folder's name differs from run to run.
class TestConnectTarget : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void finds_data();
    void finds();
    void portToAdd_data();
    void portToAdd();

private:
    // Holds the files for the whole run and deletes them when the test object is destroyed.
    QTemporaryDir folder;
    // A stand-in tty, listed by path, and the links that lead to it.
    QString tty;
    QString byId;
    QString byPath;
};

void TestConnectTarget::initTestCase()
{
    QVERIFY(folder.isValid());
    tty = folder.filePath(QStringLiteral("ttyUSB7"));
    // An empty regular file is enough for find(), which has to match its path; portToAdd() must
    // turn it down because it is not a character device.
    QFile file(tty);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("serial/by-id")));
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("serial/by-path")));
    byId = folder.filePath(QStringLiteral("serial/by-id/usb-Lab_Adapter_0042-if00-port0"));
    byPath = folder.filePath(QStringLiteral("serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"));
    // Relative, as udev makes them.
    QVERIFY(QFile::link(QStringLiteral("../../ttyUSB7"), byId));
    // This link leads to the other link, so two steps must be followed to reach the tty.
    QVERIFY(QFile::link(byId, byPath));
}

void TestConnectTarget::finds_data()
{
    QTest::addColumn<QString>("name");
    // -1 for none.
    QTest::addColumn<int>("index");
    // True only where an entry flagged as a board is found by its description. Its serial number
    // finds the same entry 0 but gives false.
    QTest::addColumn<bool>("board");
    QTest::newRow("a board's description") << "Quarn Board A" << 0 << true;
    QTest::newRow("another channel's description") << "Quarn Board B" << 1 << false;
    QTest::newRow("a board's serial number") << "QB0001A" << 0 << false;
    // QS0001 is the serial number of entry 2 and the description of entry 3. Entry 3 wins although
    // it comes later, so descriptions must all be tried before serial numbers.
    QTest::newRow("descriptions before serial numbers") << "QS0001" << 3 << false;
    QTest::newRow("a serial number") << "PORT00" << 4 << false;
    QTest::newRow("a tty path") << "<tty>" << 4 << false;
    QTest::newRow("a by-id link") << "<by-id>" << 4 << false;
    QTest::newRow("a by-path link to the link") << "<by-path>" << 4 << false;
    QTest::newRow("a URL") << "socket://127.0.0.1:4000" << 5 << false;
    // Only the case differs from the listed URL, whereas descriptions must match in case too.
    QTest::newRow("a URL's scheme and host in any case") << "SOCKET://127.0.0.1:4000" << 5 << false;
    QTest::newRow("descriptions are matched exactly") << "quarn board a" << -1 << false;
    QTest::newRow("a part is no match") << "Quarn Board" << -1 << false;
    QTest::newRow("a path nothing lists") << "/dev/null" << -1 << false;
    QTest::newRow("empty") << "" << -1 << false;
}

void TestConnectTarget::finds()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(bool, board);
    name.replace(QLatin1String("<tty>"), tty).replace(QLatin1String("<by-id>"), byId);
    name.replace(QLatin1String("<by-path>"), byPath);
    // The index column counts positions in this list, so inserting or moving an entry means
    // renumbering the rows.
    const QList<Entry> entries{
        {QStringLiteral("Quarn Board A"), QStringLiteral("QB0001A"), true},
        {QStringLiteral("Quarn Board B"), QStringLiteral("QB0001B"), false},
        // A serial number that is another entry's description.
        {QStringLiteral("QL-1500 2"), QStringLiteral("QS0001"), false},
        {QStringLiteral("QS0001"), QStringLiteral("QS0002"), false},
        {tty, QStringLiteral("PORT00"), false},
        {QStringLiteral("socket://127.0.0.1:4000"), QStringLiteral("PORT64"), false},
    };
    const std::optional<ConnectTarget::Match> match = ConnectTarget::find(name, entries);
    // No match becomes -1, the table's sign for none.
    QCOMPARE(match ? int(match->index) : -1, index);
    if (match)
        QCOMPARE(match->board, board);
}

void TestConnectTarget::portToAdd_data()
{
    QTest::addColumn<QString>("name");
    // Empty where nothing may be added, as the test turns an absent result into an empty string.
    QTest::addColumn<QString>("added");
    // The capitals in the host must survive: the URL is handed back unchanged.
    QTest::newRow("a URL as it is") << "rfc2217://Lab-Host:2000"
                                    << "rfc2217://Lab-Host:2000";
    QTest::newRow("a character device") << "/dev/null"
                                        << "/dev/null";
    // The result is the device the link leads to, not the link's own path.
    QTest::newRow("a link to one, resolved") << "<link to null>"
                                             << "/dev/null";
    QTest::newRow("a regular file") << "<tty>"
                                    << "";
    QTest::newRow("a path that does not exist") << "/dev/ttyQuarnMissing"
                                                << "";
    QTest::newRow("a description") << "Quarn Board A"
                                   << "";
    QTest::newRow("another scheme") << "telnet://host:23"
                                    << "";
}

void TestConnectTarget::portToAdd()
{
    QFETCH(QString, name);
    QFETCH(QString, added);
    const QString link = folder.filePath(QStringLiteral("null"));
    // This function runs once for each row in the same folder, and QFile::link() fails if the name
    // is taken, so only the first row makes the link.
    if (!QFileInfo::exists(link))
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), link));
    name.replace(QLatin1String("<tty>"), tty).replace(QLatin1String("<link to null>"), link);
    QCOMPARE(ConnectTarget::portToAdd(name).value_or(QString()), added);
}

QTEST_APPLESS_MAIN(TestConnectTarget)
#include "tst_connecttarget.moc"
