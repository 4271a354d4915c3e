// SPDX-License-Identifier: MIT
// A setting the connected port refuses shows a notice in the status bar naming it and why, and
// its control keeps what was chosen: on a pseudo-terminal, whose settings go out at once, and on
// a raw TCP port, whose settings go out on a thread of their own.
#include "AddedPortConnect.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "LoopbackPorts.h"
#include "PseudoTerminal.h"
#include "QuarnApplication.h"
#include "StatusNotice.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

class TestSettingRefusals : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    FormquarnUi& ui() { return *form->ui; }

    bool connectTo(const QString& name) { return connectAddedPort(*form, name); }

    // The notice shown now, empty when none is.
    QString notice() { return ui().statusNotice->isVisible() ? ui().statusNotice->text() : QString(); }

    QComboBox* listNamed(const QString& name)
    {
        for (QComboBox* box : {ui().cbUartBaud, ui().cbUartFlowControl, ui().cbUartDataBits,
                               ui().cbUartParity, ui().cbUartStopBits}) {
            if (box->accessibleName() == name)
                return box;
        }
        return nullptr;
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    void noticeNamesTheSetting_data()
    {
        // port: pty or socket; list: the list changed, "Break" for the button; when: before or
        // after the connect.
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("beforeConnect");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const char* port, const char* list, const char* value,
                            bool beforeConnect, const QString& expected) {
            QTest::newRow(name) << QString::fromLatin1(port) << QString::fromLatin1(list)
                                << QString::fromLatin1(value) << beforeConnect << expected;
        };
        const QString cannot = QStringLiteral(" refused: this port cannot do it");
        const QString frame = QStringLiteral("Data Bits %1, Parity None, Stop Bits %2") + cannot;
        row("1.5 stop bits", "pty", "Stop Bits", "1.5", false, frame.arg(8).arg(1.5));
        row("1.5 stop bits at connect", "pty", "Stop Bits", "1.5", true, frame.arg(8).arg(1.5));
        row("DTR/DSR flow", "pty", "Flow Control", "DTR/DSR", false,
            QStringLiteral("Flow Control DTR/DSR") + cannot);
        // Only newer kernels hold pseudo-terminals at 8 data bits; older ones keep 7.
        row("7 data bits", "pty", "Data Bits", "7", false,
            PseudoTerminal::keepsFrameFormat() ? QString() : frame.arg(7).arg(1));
        row("an accepted rate", "pty", "Baud Rate", "57600", false, QString());
        row("break on a pty", "pty", "Break", "", false, QStringLiteral("Break") + cannot);
        row("break on raw TCP", "socket", "Break", "", false, QStringLiteral("Break") + cannot);
    }

    void noticeNamesTheSetting()
    {
        QFETCH(QString, port);
        QFETCH(QString, list);
        QFETCH(QString, value);
        QFETCH(bool, beforeConnect);
        QFETCH(QString, expected);
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        // The kernel completes the handshake; nobody need accept it.
        const FileDescriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address = loopbackAddress(0);
        socklen_t size = sizeof address;
        QCOMPARE(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener.get(), 4), 0);
        QCOMPARE(::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
        const QString name = port == QLatin1String("pty")
                                 ? QString::fromLocal8Bit(pty.portPath())
                                 : QStringLiteral("socket://127.0.0.1:%1").arg(ntohs(address.sin_port));
        QComboBox* box = list == QLatin1String("Break") ? nullptr : listNamed(list);
        QVERIFY(box || list == QLatin1String("Break"));
        const auto change = [&] {
            if (box)
                box->setCurrentText(value);
            else
                ui().buttonSendBreak->click();
        };
        if (beforeConnect)
            change();
        QVERIFY(connectTo(name));
        QTRY_VERIFY(form->uartTerminal.IsOpen());
        QTRY_VERIFY(ui().buttonSendBreak->isEnabled());
        if (!beforeConnect) {
            // Nothing refused so far.
            QTest::qWait(100);
            QCOMPARE(notice(), QString());
            change();
        }
        if (expected.isEmpty()) {
            QTest::qWait(200);
            QCOMPARE(notice(), QString());
        } else {
            QTRY_COMPARE(notice(), expected);
        }
        if (box)
            QCOMPARE(box->currentText(), value);
    }
};

WINDOW_TEST_MAIN(QuarnApplication, TestSettingRefusals)

#include "tst_settingrefusals.moc"
