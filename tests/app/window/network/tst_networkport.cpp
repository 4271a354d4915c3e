// SPDX-License-Identifier: MIT
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "LoopbackPorts.h"
#include "QuarnApplication.h"
#include "Ser2netServer.h"
#include "SpawnedProcess.h"
#include "TerminalView.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

// The window on network ports, as a user reaches them: named in "Add Port...", connected through
// the application menu's "Connect UART" list.
namespace {

// Every byte value once, 0xFF (the telnet escape) included, twice over so that a doubled escape
// next to a real one shows.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int round = 0; round < 2; ++round) {
        for (int value = 0; value < 256; ++value)
            bytes.append(char(value));
    }
    return bytes;
}

// The hex view's text for bytes, rows joined.
QString hexOf(const QByteArray& bytes)
{
    QString hex;
    for (char byte : bytes)
        hex += QStringLiteral("%1 ").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    return hex;
}

} // namespace

class TestNetworkPort : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void allBytesBothWays();
    void settingsReachTheFarPort();
    void lossNoticedAndReconnectedWhenBack();
    void rawSocketBothWays();
    void nothingListens_data();
    void nothingListens();

private:
    FormquarnUi& ui() { return *form->ui; }
    // Adds name and connects to it from "Connect UART"; false when it is not listed.
    bool connectTo(const QString& name);
    // Sends bytes from the window and from the far end, and checks each side got them whole.
    void verifyBothWays(const std::function<bool(const QByteArray&)>& farSend,
                        const std::function<QByteArray()>& farReceive);
    QString hexShown() const { return form->ui->memoHex->text().remove(QLatin1Char('\n')); }

    std::unique_ptr<TForm1> form;
};

void TestNetworkPort::init()
{
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestNetworkPort::cleanup()
{
    form->close();
    form.reset();
}

bool TestNetworkPort::connectTo(const QString& name)
{
    form->AddPorts(name);
    ui().menuButtonBig->popup(QPoint(0, 0));
    ui().menuButtonBig->hide();
    for (QAction* entry : ui().menuConnectUart->actions()) {
        if (!qobject_cast<QWidgetAction*>(entry) && entry->text().startsWith(name + QStringLiteral(" ("))) {
            entry->trigger();
            return true;
        }
    }
    return false;
}

void TestNetworkPort::verifyBothWays(const std::function<bool(const QByteArray&)>& farSend,
                                     const std::function<QByteArray()>& farReceive)
{
    const QByteArray bytes = allBytes();
    QVERIFY(farSend(bytes));
    QTRY_COMPARE(hexShown(), hexOf(bytes));
    form->SendBytes(bytes);
    QByteArray got;
    QTRY_VERIFY((got += farReceive()).size() >= bytes.size());
    QCOMPARE(got, bytes);
}

void TestNetworkPort::allBytesBothWays()
{
    Ser2netServer server;
    QVERIFY(server.isValid());
    QVERIFY(connectTo(QString::fromLatin1(server.url())));
    QVERIFY(form->uartTerminal.IsOpen());
    verifyBothWays([&](const QByteArray& bytes) { return server.send(bytes); },
                   [&] { return server.receive(std::chrono::milliseconds(50)); });
}

void TestNetworkPort::settingsReachTheFarPort()
{
    Ser2netServer server;
    QVERIFY(server.isValid());
    ui().cbUartFlowControl->setCurrentIndex(ui().cbUartFlowControl->findText(QStringLiteral("None")));
    QVERIFY(connectTo(QString::fromLatin1(server.url())));
    QVERIFY(form->uartTerminal.IsOpen());
    QTRY_COMPARE(server.servedLine().speed, 9600u);
    QVERIFY(!(server.servedLine().controlFlags & CRTSCTS));

    ui().cbUartBaud->setEditText(QStringLiteral("57600"));
    ui().cbUartStopBits->setCurrentIndex(ui().cbUartStopBits->findText(QStringLiteral("2")));
    ui().cbUartFlowControl->setCurrentIndex(ui().cbUartFlowControl->findText(QStringLiteral("CTS/RTS")));
    QTRY_COMPARE(server.servedLine().speed, 57600u);
    QTRY_VERIFY(server.servedLine().controlFlags & CSTOPB);
    QTRY_VERIFY(server.servedLine().controlFlags & CRTSCTS);
}

void TestNetworkPort::lossNoticedAndReconnectedWhenBack()
{
    Ser2netServer server;
    QVERIFY(server.isValid());
    ui().connectTypeReconnect->trigger();
    const QString url = QString::fromLatin1(server.url());
    QVERIFY(connectTo(url));
    QVERIFY(form->uartTerminal.IsOpen());

    server.stop();
    // The receive worker's next read fails, at most one idle wait after the loss.
    QTRY_VERIFY_WITH_TIMEOUT(!form->uartTerminal.IsOpen(), 100);
    QTRY_VERIFY(ui().timerReconnect->isActive());
    QVERIFY(!ui().buttonConnect->isHidden());
    QVERIFY(ui().statusPanels[1]->text().startsWith(QStringLiteral("waiting for %1 (").arg(url)));

    server.start();
    QTRY_VERIFY_WITH_TIMEOUT(form->uartTerminal.IsOpen(), 5000);
    QTRY_VERIFY(ui().buttonConnect->isHidden());
    verifyBothWays([&](const QByteArray& bytes) { return server.send(bytes); },
                   [&] { return server.receive(std::chrono::milliseconds(50)); });
}

void TestNetworkPort::rawSocketBothWays()
{
    const quint16 port = freeLoopbackPort();
    QTemporaryDir folder;
    const QString farEnd = folder.filePath(QStringLiteral("far"));
    // The pseudo-terminal first, so socat listens only once the far end is there.
    // Spawned, not forked: a fork of this many-threaded process is what ThreadSanitizer refuses.
    SpawnedProcess socat;
    QVERIFY(socat.start({"socat", "pty,raw,echo=0,link=" + farEnd.toStdString(),
                         "tcp-listen:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr"}));
    QTRY_VERIFY(QFile::exists(farEnd) && isListening(port));
    const int far =
        ::open(QFile::encodeName(farEnd).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(far >= 0);
    QVERIFY(connectTo(QStringLiteral("socket://127.0.0.1:%1").arg(port)));
    QVERIFY(form->uartTerminal.IsOpen());
    verifyBothWays(
        [&](const QByteArray& bytes) {
            return ::write(far, bytes.constData(), bytes.size()) == bytes.size();
        },
        [&] {
            char chunk[4096];
            pollfd event{far, POLLIN, 0};
            const ssize_t got = poll(&event, 1, 50) > 0 ? ::read(far, chunk, sizeof chunk) : 0;
            return QByteArray(chunk, int(std::max<ssize_t>(got, 0)));
        });
    ::close(far);
    socat.stop();
}

void TestNetworkPort::nothingListens_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("rfc2217") << "rfc2217";
    QTest::newRow("socket") << "socket";
}

void TestNetworkPort::nothingListens()
{
    QFETCH(QString, scheme);
    const QString url = QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(freeLoopbackPort());
    QElapsedTimer connecting;
    connecting.start();
    QVERIFY(connectTo(url));
    QVERIFY(connecting.elapsed() < 3000);
    QTRY_VERIFY(!ui().buttonConnect->isHidden());
    QVERIFY(!form->uartTerminal.IsOpen());
    QCOMPARE(ui().statusPanels[1]->text(), QStringLiteral("disconnected"));
}

WINDOW_TEST_MAIN(QuarnApplication, TestNetworkPort)
#include "tst_networkport.moc"
