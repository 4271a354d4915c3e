// SPDX-License-Identifier: MIT
// Network port names: what counts as an rfc2217:// or socket:// URL, and how it is listed.
#include "PortAddress.h"

#include <QtTest>

// Runs one parser, PortAddress::parse, over two tables of text. Qt Test pairs each test slot with
// the slot of the same name plus _data and calls the test once per row. Rows that must parse carry
// the expected protocol, host, port and normalised URL; rows that must fail carry only the text.
// The rows share no state, so a new case needs only a new row.
class PortAddressTest : public QObject {
    Q_OBJECT

private slots:
    void validUrls_data()
    {
        // Each row below must stream its values in this column order and with these exact types,
        // and QFETCH must use the same names.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("rawTcp");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("hostname") << QByteArray("rfc2217://lab-rack.example.org:2000") << false
                                  << QByteArray("lab-rack.example.org") << 2000
                                  << QByteArray("rfc2217://lab-rack.example.org:2000");
        QTest::newRow("ipv4") << QByteArray("socket://127.0.0.1:7001") << true << QByteArray("127.0.0.1")
                              << 7001 << QByteArray("socket://127.0.0.1:7001");
        // The brackets belong to the URL, not the host: they are dropped from host and kept in
        // url. 65535 is the highest port that fits in 16 bits.
        QTest::newRow("ipv6") << QByteArray("rfc2217://[::1]:65535") << false << QByteArray("::1") << 65535
                              << QByteArray("rfc2217://[::1]:65535");
        // Scheme and host both come out in lower case, so spellings that differ only in case give
        // the same url. Port 1 is the low end of the range.
        QTest::newRow("case folded") << QByteArray("RFC2217://[FE80::A]:1") << false << QByteArray("fe80::a")
                                     << 1 << QByteArray("rfc2217://[fe80::a]:1");
        QTest::newRow("single label") << QByteArray("Socket://Board7:23") << true << QByteArray("board7")
                                      << 23 << QByteArray("socket://board7:23");
    }

    void validUrls()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, rawTcp);
        QFETCH(QByteArray, host);
        QFETCH(int, port);
        QFETCH(QByteArray, url);
        const std::optional<PortAddress> address = PortAddress::parse(text.toStdString());
        // A failed QVERIFY returns from the slot, so the dereferences below never touch an empty
        // optional.
        QVERIFY(address);
        QCOMPARE(address->protocol == PortAddress::Protocol::RawTcp, rawTcp);
        QCOMPARE(QByteArray::fromStdString(address->host), host);
        QCOMPARE(int(address->port), port);
        QCOMPARE(QByteArray::fromStdString(address->url), url);
    }

    void invalidUrls_data()
    {
        QTest::addColumn<QByteArray>("text");
        for (const char* text : {"",
                                 "/dev/ttyS0",
                                 "rfc2217://",
                                 "rfc2217://host",
                                 "rfc2217://host:",
                                 "rfc2217://:2000",
                                 "telnet://host:23",
                                 "http://host:80",
                                 "rfc2217:/host:1",
                                 "rfc2217://host:0",
                                 "rfc2217://host:65536",
                                 "rfc2217://host:99999999999999",
                                 "rfc2217://host:+80",
                                 "rfc2217://host:80/",
                                 "rfc2217://host:80?x=1",
                                 "socket://ho st:1",
                                 "socket://-host:1",
                                 "socket://host-:1",
                                 "socket://a..b:1",
                                 "socket://.a:1",
                                 "socket://host_name:1",
                                 "socket://1.2.3.256:1",
                                 "socket://1.2.3:1",
                                 "socket://::1:1",
                                 "socket://[::1:1",
                                 "socket://[zz::]:1",
                                 "socket://[127.0.0.1]:1",
                                 "socket://[]:1",
                                 "socket://[::1]x:1",
                                 "socket://user@host:1"})
            QTest::newRow(*text ? text : "empty") << QByteArray(text);
        // A DNS label holds at most 63 characters, so this one is a single character too long.
        QTest::newRow("label of 64") << "socket://" + QByteArray(64, 'a') + ":1";
        // Four times 62 letters and a dot make 252, and "bb" brings the name to 254, one over the
        // limit of 253. Each label stays under 64, so only the total length is at fault.
        QTest::newRow("name of 254") << "socket://" + (QByteArray(62, 'a') + '.').repeated(4) + "bb:1";
    }

    void invalidUrls()
    {
        QFETCH(QByteArray, text);
        // Only the refusal is checked, not its reason, so a row that breaks two rules would still
        // pass if one check were lost.
        QVERIFY(!PortAddress::parse(text.toStdString()));
    }
};

QTEST_APPLESS_MAIN(PortAddressTest)
#include "tst_portaddress.moc"
