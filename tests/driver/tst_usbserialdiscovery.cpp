// SPDX-License-Identifier: MIT
// USB serial discovery on a sysfs tree the test builds: ports grouped per USB device into chips,
// channel order, type codes, location ids, descriptions and serial numbers; and how the named
// ports meet the discovered ones.
#include "SerialPortSource.h"
#include "UsbSerialDiscovery.h"

#include <QtTest>

#include <filesystem>

namespace {

// Discovery reports both in one number, the vendor in the upper 16 bits: 0x4e510004. The product's
// leading zeros check that the padded text in the file is read as hexadecimal.
constexpr unsigned kVendor = 0x4e51;
constexpr unsigned kProduct = 0x0004;

// A sysfs tree of USB devices with their interfaces and ttys, plus ttys that are not on USB.
class FakeSysfs {
public:
    // Selects where addPort puts the tty below its interface.
    enum class Driver { UsbSerial, Modem };

    // A QVERIFY that fails in a helper returns from the helper only. The test function goes on,
    // but is recorded as failed.
    FakeSysfs() { QVERIFY(dir.isValid()); }

    // Takes the place of /sys: the class/tty and devices directories are directly below it.
    std::filesystem::path root() const { return dir.path().toStdString(); }

    // name is the kernel's: "1-1.4" is bus 1 behind ports 1 and 4. An empty text has no file.
    void addUsbDevice(const QString& name, const QByteArray& product, const QByteArray& serial)
    {
        const QString device = usbDevicePath(name);
        QVERIFY(QDir().mkpath(device));
        write(device + "/idVendor", QByteArray::number(kVendor, 16));
        // Sysfs writes ids with four hexadecimal digits, so 4 becomes 0004. The vendor id already
        // has four.
        write(device + "/idProduct", QByteArray::number(kProduct, 16).rightJustified(4, '0'));
        if (!product.isEmpty())
            write(device + "/product", product);
        if (!serial.isEmpty())
            write(device + "/serial", serial);
    }

    void addPort(const QString& usbDevice, int interfaceNumber, const QString& tty,
                 Driver driver = Driver::UsbSerial)
    {
        // Interface directories are named after device, configuration and interface: interface 0
        // of 1-2 is 1-2:1.0. The configuration is 1 throughout.
        const QString interface =
            usbDevicePath(usbDevice) + QString("/%1:1.%2").arg(usbDevice).arg(interfaceNumber);
        QVERIFY(QDir().mkpath(interface));
        // Two hexadecimal digits as in sysfs, so interface 10 would read 0a.
        write(interface + "/bInterfaceNumber",
              QByteArray::number(interfaceNumber, 16).rightJustified(2, '0'));
        // A usb-serial port has a device of its own below the interface; a modem's tty hangs off it.
        QString portDevice = interface;
        // For interface 0 of 1-2 this gives 1-2:1.0/ttyUSB0/tty/ttyUSB0 with usb-serial and
        // 1-2:1.0/tty/ttyACM0 with a modem. The class entry's device link therefore ends one level
        // deeper for usb-serial, and discovery has to find the interface from both.
        if (driver == Driver::UsbSerial) {
            portDevice = interface + "/" + tty;
            QVERIFY(QDir().mkpath(portDevice + "/tty/" + tty));
        } else {
            QVERIFY(QDir().mkpath(interface + "/tty/" + tty));
        }
        addClassEntry(tty, portDevice);
    }

    // withDevice: a platform serial port; without: a virtual console.
    void addOtherTty(const QString& tty, bool withDevice)
    {
        // Ports added this way share the directory. No idVendor file lies above it, which is what
        // sets it apart from a USB port.
        const QString platform = dir.path() + "/devices/platform/serial8250";
        QVERIFY(QDir().mkpath(platform));
        addClassEntry(tty, withDevice ? platform : QString());
    }

private:
    QString usbDevicePath(const QString& name) const
    {
        // The bus is the part before the dash, so 1-1.4.2 lies in usb1. A device behind a hub is
        // put directly below the bus here, not inside its hub's directory.
        return dir.path() + "/devices/pci0000:00/0000:00:14.0/usb" + name.section('-', 0, 0) + "/" + name;
    }

    void addClassEntry(const QString& tty, const QString& device)
    {
        const QString entry = dir.path() + "/class/tty/" + tty;
        QVERIFY(QDir().mkpath(entry));
        // Without a device the entry has no link at all, as for a virtual console.
        if (!device.isEmpty())
            QVERIFY(QFile::link(device, entry + "/device"));
    }

    static void write(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sysfs texts end with a newline, which must not show up in descriptions and serial
        // numbers. The file is closed and flushed when the function returns, before discovery
        // reads it.
        file.write(text + "\n");
    }

    // Removes the tree when it is destroyed, so discovery has to run while the FakeSysfs is alive.
    QTemporaryDir dir;
};

std::vector<SerialPortEntry> discover(const FakeSysfs& sysfs, const std::vector<ZU_DEVICE_INFO>& before = {})
{
    // A new object for each call, so equal results cannot come from something remembered. The /dev
    // is only the front of the expected paths; the tree creates no nodes there. The records in
    // before are those already listed, whose names are taken.
    return UsbSerialDiscovery(sysfs.root(), "/dev").discover(before);
}

QStringList descriptionsOf(const std::vector<SerialPortEntry>& entries)
{
    QStringList texts;
    for (const SerialPortEntry& entry : entries)
        texts << QString::fromLatin1(entry.info.description);
    return texts;
}

QStringList serialsOf(const std::vector<SerialPortEntry>& entries)
{
    QStringList texts;
    for (const SerialPortEntry& entry : entries)
        texts << QString::fromLatin1(entry.info.serialNumber);
    return texts;
}

} // namespace

// Each test builds a tree of its own, runs discovery on it and compares the records, so the tests
// do not depend on each other's order.
class UsbSerialDiscoveryTest : public QObject {
    Q_OBJECT

private slots:
    void portsOfOneDeviceMakeOneChip_data()
    {
        QTest::addColumn<int>("ports");
        QTest::addColumn<QList<uint>>("types");
        QTest::addColumn<QList<uint>>("locations");
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<QStringList>("serials");

        // A location id reads from the left as two digits for the bus, then the port chain, and at
        // the end the chip within the device and the channel. Device 1-2 with its first channel
        // gives 0x01200001.
        QTest::newRow("one port") << 1 << QList<uint>{5} << QList<uint>{0x01200001} << QStringList{"Widget"}
                                  << QStringList{"W0001"};
        // With more than one channel the letter goes behind both texts, after a space in the
        // description and directly behind the serial number.
        QTest::newRow("two ports") << 2 << QList<uint>{6, 6} << QList<uint>{0x01200001, 0x01200002}
                                   << QStringList{"Widget A", "Widget B"} << QStringList{"W0001A", "W0001B"};
        QTest::newRow("four ports") << 4 << QList<uint>{7, 7, 7, 7}
                                    << QList<uint>{0x01200001, 0x01200002, 0x01200003, 0x01200004}
                                    << QStringList{"Widget A", "Widget B", "Widget C", "Widget D"}
                                    << QStringList{"W0001A", "W0001B", "W0001C", "W0001D"};
        // No chip type has three channels: each port is a chip of its own.
        QTest::newRow("three ports") << 3 << QList<uint>{5, 5, 5}
                                     << QList<uint>{0x01200001, 0x01200011, 0x01200021}
                                     << QStringList{"Widget", "Widget 2", "Widget 3"}
                                     << QStringList{"W0001", "0120001", "0120002"};
    }

    // In the row with three ports, the first chip keeps the device's texts. The others would
    // repeat them, so they get a number in the description and their location id without its last
    // digit as serial number: 0x01200011 gives 0120001.
    void portsOfOneDeviceMakeOneChip()
    {
        QFETCH(int, ports);
        QFETCH(QList<uint>, types);
        QFETCH(QList<uint>, locations);
        QFETCH(QStringList, descriptions);
        QFETCH(QStringList, serials);
        FakeSysfs sysfs;
        sysfs.addUsbDevice("1-2", "Widget", "W0001");
        // Numbered against the interfaces, so the channel order has to come from the interfaces.
        for (int interface = 0; interface < ports; ++interface)
            sysfs.addPort("1-2", interface, QString("ttyUSB%1").arg(ports - 1 - interface));

        const auto entries = discover(sysfs);
        // Checked first, because the loop below indexes the entries by the number of ports.
        QCOMPARE(int(entries.size()), ports);
        QCOMPARE(descriptionsOf(entries), descriptions);
        QCOMPARE(serialsOf(entries), serials);
        for (int i = 0; i < ports; ++i) {
            QCOMPARE(entries[i].info.type, types[i]);
            QCOMPARE(entries[i].info.locationId, locations[i]);
            QCOMPARE(entries[i].info.id, (kVendor << 16) | kProduct);
            // With four ports, interface 0 is ttyUSB3, so the first entry has the highest tty
            // number.
            QCOMPARE(QString::fromStdString(entries[i].path), QString("/dev/ttyUSB%1").arg(ports - 1 - i));
        }
    }

    void chipsFollowTheirPortsAndSkipOtherTtys()
    {
        FakeSysfs sysfs;
        sysfs.addUsbDevice("3-1", "Modem", "M1");
        sysfs.addPort("3-1", 2, "ttyACM1", FakeSysfs::Driver::Modem);
        // The modem's interfaces are 0 and 2 and are added in reverse. Channels count the ports in
        // interface order, not the interface numbers, so interface 2 is channel 2, letter B.
        sysfs.addPort("3-1", 0, "ttyACM0", FakeSysfs::Driver::Modem);
        sysfs.addUsbDevice("1-1.4.2", "Board", "B1");
        // The names run from ttyUSB8 to ttyUSB11. Sorted as text, ttyUSB10 would come before
        // ttyUSB8.
        for (int interface = 0; interface < 4; ++interface)
            sysfs.addPort("1-1.4.2", interface, QString("ttyUSB%1").arg(interface + 8));
        sysfs.addUsbDevice("1-1.3", "Single", "S1");
        sysfs.addPort("1-1.3", 0, "ttyUSB12");
        // One tty has a device that is not on USB, the other has no device link; neither may
        // appear in the list.
        sysfs.addOtherTty("ttyS0", true);
        sysfs.addOtherTty("tty1", false);

        const auto entries = discover(sysfs);
        // The devices were added in another order than they are listed: the list goes by bus and
        // port chain, so 1-1.3 comes before 1-1.4.2 and both before 3-1. This comparison also
        // fixes the number of entries at seven before the loop indexes the lists.
        QCOMPARE(descriptionsOf(entries),
                 QStringList({"Single", "Board A", "Board B", "Board C", "Board D", "Modem A", "Modem B"}));
        const QList<uint> locations{0x01130001, 0x01142001, 0x01142002, 0x01142003,
                                    0x01142004, 0x03100001, 0x03100002};
        const QStringList paths{"/dev/ttyUSB12", "/dev/ttyUSB8", "/dev/ttyUSB9", "/dev/ttyUSB10",
                                "/dev/ttyUSB11", "/dev/ttyACM0", "/dev/ttyACM1"};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries[i].info.locationId, locations[int(i)]);
            QCOMPARE(QString::fromStdString(entries[i].path), paths[int(i)]);
        }
    }

    void nothingMovesWhileNothingChanges()
    {
        FakeSysfs sysfs;
        sysfs.addUsbDevice("2-4", "Right", "R1");
        sysfs.addPort("2-4", 0, "ttyUSB0");
        sysfs.addPort("2-4", 1, "ttyUSB1");
        const auto first = discover(sysfs);
        const auto second = discover(sysfs);
        QCOMPARE(second.size(), first.size());
        // Compares the whole record, including the bytes behind the end of each text, so leftovers
        // in an array would fail here too.
        for (std::size_t i = 0; i < first.size(); ++i)
            QCOMPARE(std::memcmp(&first[i].info, &second[i].info, sizeof(ZU_DEVICE_INFO)), 0);

        // Plugging in another device, listed first, leaves this one's ids and names alone.
        sysfs.addUsbDevice("1-1", "Left", "L1");
        sysfs.addPort("1-1", 0, "ttyUSB2");
        // The new device takes the first place, so the earlier entries are found one further on.
        // Their records must still match byte for byte, which means the position in the list
        // cannot be part of them.
        const auto third = discover(sysfs);
        QCOMPARE(third.size(), 3u);
        QCOMPARE(QByteArray(third[0].info.description), QByteArray("Left"));
        for (std::size_t i = 0; i < first.size(); ++i)
            QCOMPARE(std::memcmp(&first[i].info, &third[i + 1].info, sizeof(ZU_DEVICE_INFO)), 0);
    }

    // A serial number that cannot be used is replaced by the chip's location id without its channel.
    void sameStringsAreTakenApart()
    {
        FakeSysfs sysfs;
        // Two devices with the same strings, with the ttys ttyUSB10 and ttyUSB11 on the first and
        // ttyUSB20 and ttyUSB21 on the second.
        for (const QString name : {"1-1", "1-2"}) {
            sysfs.addUsbDevice(name, "Twin", "T1");
            sysfs.addPort(name, 0, "ttyUSB" + name.right(1) + "0");
            sysfs.addPort(name, 1, "ttyUSB" + name.right(1) + "1");
        }
        const auto alone = discover(sysfs);
        QCOMPARE(descriptionsOf(alone), QStringList({"Twin A", "Twin B", "Twin 2 A", "Twin 2 B"}));
        // The first chip keeps T1. The second is at 0x01200001; without the channel digit that is
        // 0120000, and the letters follow.
        QCOMPARE(serialsOf(alone), QStringList({"T1A", "T1B", "0120000A", "0120000B"}));

        // Names already in the list, a simulated chip's for instance, are not given again.
        ZU_DEVICE_INFO earlier{};
        std::strcpy(earlier.description, "Twin B");
        std::strcpy(earlier.serialNumber, "T1A");
        // One taken name rules out the text for the whole chip, since its channels share it: Twin
        // B moves both channels of the first chip to Twin 2, and the second chip goes on to Twin
        // 3. In the same way T1A makes T1 unusable for both chips, so both use their location ids.
        const auto behind = discover(sysfs, {earlier});
        QCOMPARE(descriptionsOf(behind), QStringList({"Twin 2 A", "Twin 2 B", "Twin 3 A", "Twin 3 B"}));
        QCOMPARE(serialsOf(behind), QStringList({"0110000A", "0110000B", "0120000A", "0120000B"}));
    }

    void missingAndLongStringsFitTheRecord()
    {
        FakeSysfs sysfs;
        sysfs.addUsbDevice("1-1", "", "");
        sysfs.addPort("1-1", 0, "ttyUSB0");
        sysfs.addPort("1-1", 1, "ttyUSB1");
        // Both texts are longer than their fields in the record, and a channel letter still has to
        // fit behind them.
        sysfs.addUsbDevice("1-2", QByteArray(100, 'p'), QByteArray(40, 's'));
        sysfs.addPort("1-2", 0, "ttyUSB2");
        sysfs.addPort("1-2", 1, "ttyUSB3");
        const auto entries = discover(sysfs);
        QCOMPARE(entries.size(), 4u);
        // Without a product text the description falls back to a fixed one, with the letters added
        // as usual.
        QCOMPARE(descriptionsOf(entries).mid(0, 2), QStringList({"USB Serial Port A", "USB Serial Port B"}));
        QCOMPARE(serialsOf(entries).mid(0, 2), QStringList({"0110000A", "0110000B"}));
        for (const SerialPortEntry& entry : {entries[2], entries[3]}) {
            // Takes the field with its full size instead of reading up to a zero, so that a
            // missing terminator is noticed and not read past.
            const QByteArray description(entry.info.description, sizeof entry.info.description);
            const QByteArray serial(entry.info.serialNumber, sizeof entry.info.serialNumber);
            QVERIFY(description.contains('\0') && serial.contains('\0'));
            QVERIFY(description.startsWith("ppp"));
            // Fourteen characters of the long text and the channel letter. The eight characters of
            // a location id with its letter would not reach this length.
            QCOMPARE(serial.left(serial.indexOf('\0')).size(), 15);
        }
        // The text is cut before the letter is added. Cut afterwards, both channels would end up
        // with the same name.
        QVERIFY(QByteArray(entries[2].info.description).endsWith(" A"));
        QVERIFY(QByteArray(entries[3].info.serialNumber).endsWith("B"));
    }

    void noSysfsNoPorts()
    {
        // A missing tree is an empty result, not an error: an exception from discovery would fail
        // the test.
        QCOMPARE(UsbSerialDiscovery("/nonexistent-sysfs", "/dev").discover({}).size(), 0u);
    }

    void namedPortOnUsbListedOnce_data()
    {
        // Names are relative to the temporary directory the test makes for the nodes.
        QTest::addColumn<QString>("name");
        QTest::newRow("by its device path") << "dev/ttyUSB0";
        QTest::newRow("through a symbolic link") << "by-id/usb-Widget-port0";
        QTest::newRow("through a link to a link") << "by-path/port0";
    }

    void namedPortOnUsbListedOnce()
    {
        QFETCH(QString, name);
        FakeSysfs sysfs;
        sysfs.addUsbDevice("1-2", "Widget", "W0001");
        sysfs.addPort("1-2", 0, "ttyUSB0");
        QTemporaryDir nodes;
        QVERIFY(QDir(nodes.path()).mkpath("dev") && QDir(nodes.path()).mkpath("by-id") &&
                QDir(nodes.path()).mkpath("by-path"));
        // Ordinary files do for the device nodes, as the test looks only at paths and links.
        for (const QString& file : {QString("dev/ttyUSB0"), QString("dev/ttyS4")}) {
            QFile node(nodes.filePath(file));
            QVERIFY(node.open(QIODevice::WriteOnly));
        }
        // A relative target is resolved from the directory of the link, so it starts with a step
        // up. The second link points to the first, which makes by-path/port0 reach ttyUSB0 in two
        // steps.
        QVERIFY(QFile::link("../dev/ttyUSB0", nodes.filePath("by-id/usb-Widget-port0")));
        QVERIFY(QFile::link("../by-id/usb-Widget-port0", nodes.filePath("by-path/port0")));
        const QString other = nodes.filePath("dev/ttyS4");
        const std::vector<NamedPort> paths{{other.toStdString(), 0},
                                           {nodes.filePath(name).toStdString(), 1}};

        std::vector<ListedDevice> listed;
        // The device directory has to be the one that holds the nodes, or the discovered path
        // could not match the one the links lead to.
        SerialPortSource(sysfs.root(), nodes.filePath("dev").toStdString()).collect(listed, paths);

        // The named port that is no USB port stays; the USB port keeps its own entry.
        QCOMPARE(listed.size(), 2u);
        // Named ports come before the discovered ones and carry their path as description. The USB
        // port is described by its product text, which shows that the entry left is the discovered
        // one.
        QCOMPARE(QString::fromLatin1(listed[0].info.description), other);
        QCOMPARE(QString::fromLatin1(listed[1].info.description), QString("Widget"));
        QCOMPARE(listed[1].info.locationId, 0x01200001u);
    }
};

// Discovery needs no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(UsbSerialDiscoveryTest)
#include "tst_usbserialdiscovery.moc"
