// SPDX-License-Identifier: MIT
// Ports added through ZU_AddPorts: all of a list or none, listed after those of ZUKQIO_PORTS for
// the rest of the run, and opened like them.
#include "DriverListing.h"
#include "PseudoTerminal.h"
#include "ZUkqio.h"

#include <QtTest>

#include <algorithm>

namespace {

std::vector<QByteArray> descriptions()
{
    std::vector<QByteArray> names;
    for (const ZU_DEVICE_INFO& info : enumerate())
        names.emplace_back(info.description);
    return names;
}

} // namespace

class DriverAddedPorts : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { qunsetenv("ZUKQIO_PORTS"); }

    void aListWithABadNameAddsNothing_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("relative path") << QByteArray("ttyS0");
        QTest::newRow("other scheme") << QByteArray("telnet://127.0.0.1:2000");
        QTest::newRow("no port") << QByteArray("rfc2217://127.0.0.1");
        QTest::newRow("port out of range") << QByteArray("socket://127.0.0.1:70000");
        QTest::newRow("unbracketed ipv6") << QByteArray("socket://::1:2000");
        QTest::newRow("control character") << QByteArray("/dev/tty\x01S0");
    }

    void aListWithABadNameAddsNothing()
    {
        QFETCH(QByteArray, bad);
        const PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QCOMPARE(ZU_AddPorts(pty.portPath() + "," + bad), ZU_STATUS(ZU_INVALID_PARAMETER));
        const auto names = descriptions();
        QVERIFY(std::find(names.begin(), names.end(), pty.portPath()) == names.end());
    }

    void nullListIsRefused() { QCOMPARE(ZU_AddPorts(nullptr), ZU_STATUS(ZU_INVALID_PARAMETER)); }

    void addedPortsFollowTheVariablesAndStay()
    {
        const PseudoTerminal named;
        const PseudoTerminal first;
        const PseudoTerminal second;
        QVERIFY(named.isValid() && first.isValid() && second.isValid());
        qputenv("ZUKQIO_PORTS", named.portPath());
        // Blanks and empty items are dropped; a name added again, or named in the variable, is
        // listed once.
        QCOMPARE(ZU_AddPorts(" " + first.portPath() + " ,, " + named.portPath()), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_AddPorts(second.portPath() + "," + first.portPath()), ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_AddPorts(""), ZU_STATUS(ZU_OK));

        auto list = enumerate();
        QCOMPARE(list.size(), std::size_t(3));
        QCOMPARE(QByteArray(list[0].description), named.portPath());
        QCOMPARE(QByteArray(list[1].description), first.portPath());
        QCOMPARE(QByteArray(list[2].description), second.portPath());
        for (const ZU_DEVICE_INFO& info : list)
            QCOMPARE(info.type, uint32_t(ZU_TYPE_QL1500));
        // The variable's ports keep their ids and the added ones theirs, whatever the other holds.
        QCOMPARE(list[0].locationId, 0x1001u);
        QCOMPARE(QByteArray(list[0].serialNumber), QByteArray("PORT01"));
        const uint32_t firstAddedLocation = list[1].locationId;
        QVERIFY(firstAddedLocation != list[0].locationId && firstAddedLocation != list[2].locationId);
        QCOMPARE(firstAddedLocation & 0xf, 1u);

        qunsetenv("ZUKQIO_PORTS");
        list = enumerate();
        QCOMPARE(list.size(), std::size_t(3)); // the variable's port is an added one too
        QCOMPARE(QByteArray(list[0].description), first.portPath());
        QCOMPARE(list[0].locationId, firstAddedLocation);

        ZU_HANDLE handle = nullptr;
        QCOMPARE(ZU_OpenEx(second.portPath().constData(), ZU_OPEN_BY_DESCRIPTION, &handle),
                 ZU_STATUS(ZU_OK));
        QCOMPARE(ZU_Close(handle), ZU_STATUS(ZU_OK));
    }
};

QTEST_APPLESS_MAIN(DriverAddedPorts)
#include "tst_driveraddedports.moc"
