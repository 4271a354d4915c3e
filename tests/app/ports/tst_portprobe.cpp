// SPDX-License-Identifier: MIT
#include "PortProbe.h"
#include "Uart.h"

#include <QElapsedTimer>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The probe against the real driver library and raw TCP ports on the loopback address.
namespace {

// A TCP port on 127.0.0.1 that takes connections (the kernel completes them from the backlog)
// while it lives, and refuses them once closed.
class Listener {
public:
    Listener() : fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 4) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~Listener() { close(); }
    void close()
    {
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
    }
    std::string url() const { return "socket://127.0.0.1:" + std::to_string(port); }

    int fd;
    quint16 port = 0;
};

// Asks again and again, as the reconnect's looks do, until the probe says yes; false when it has
// not within seconds. (QTRY_VERIFY would ask once more after a yes, and that asking starts anew.)
bool saysOpened(PortProbe& probe, const std::string& description)
{
    QElapsedTimer asking;
    asking.start();
    while (asking.elapsed() < 5000) {
        if (probe.opened(description, {}))
            return true;
        QTest::qWait(10);
    }
    return false;
}

} // namespace

class TestPortProbe : public QObject {
    Q_OBJECT
private slots:
    void opensOnlyWhatTakesConnections();
    void otherDescriptionStartsItsOwnLook();
};

void TestPortProbe::opensOnlyWhatTakesConnections()
{
    Listener open;
    Listener closed;
    QVERIFY(open.port != 0 && closed.port != 0);
    closed.close();
    CUart list;
    QCOMPARE(list.AddPorts((open.url() + ',' + closed.url()).c_str()), ZU_STATUS(ZU_OK));

    PortProbe probe;
    // The first asking only starts a look.
    QVERIFY(!probe.opened(open.url(), {}));
    QVERIFY(saysOpened(probe, open.url()));
    // An answer counts once: the next asking starts a new look.
    QVERIFY(!probe.opened(open.url(), {}));
    QVERIFY(saysOpened(probe, open.url()));

    for (int look = 0; look < 20; ++look) {
        QVERIFY(!probe.opened(closed.url(), {}));
        QTest::qWait(10);
    }
    QVERIFY(!probe.opened("socket://127.0.0.1:1", {}));
}

void TestPortProbe::otherDescriptionStartsItsOwnLook()
{
    Listener first;
    Listener second;
    CUart list;
    QCOMPARE(list.AddPorts((first.url() + ',' + second.url()).c_str()), ZU_STATUS(ZU_OK));
    PortProbe probe;
    QVERIFY(!probe.opened(first.url(), {}));
    // The first port's answer is not the second's.
    QTest::qWait(200);
    QVERIFY(!probe.opened(second.url(), {}));
    QVERIFY(saysOpened(probe, second.url()));
}

QTEST_GUILESS_MAIN(TestPortProbe)
#include "tst_portprobe.moc"
