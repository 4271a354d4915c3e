// SPDX-License-Identifier: MIT
// A connect that opens nothing keeps the disconnected state and shows no box, and panel 1 names the
// device and why it did not open (network ports: tst_networkport).
#include "AddedPortConnect.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "PseudoTerminal.h"
#include "QuarnApplication.h"
#include "Unprivileged.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryFile>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

// Each data row prepares one device that cannot be opened, clicks its entry in the connect menu
// through connectAddedPort, then reads the outcome from the window. Qt Test runs init and cleanup
// around each row, so a row starts with a fresh form and no earlier panel text.
class TestConnectFailure : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    FormquarnUi& ui() { return *form->ui; }

    bool connectTo(const QString& name) { return connectAddedPort(*form, name); }

private slots:
    void init() { form = std::make_unique<TForm1>(); }
    void cleanup() { form.reset(); }

    void panelSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("/dev/null") << "/dev/null"
                                   << "not a serial port";
        QTest::newRow("regular file") << "file"
                                      << "not a serial port";
        QTest::newRow("held by another") << "held"
                                         << "port busy: another program holds it";
        QTest::newRow("no permission") << "forbidden"
                                       << "permission denied";
    }

    void panelSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // These three live until the function returns, so the port is still held, and the file
        // still exists, while the form tries to open the device.
        PseudoTerminal pty;
        QTemporaryFile file;
        CUart holder;
        // A kind that no branch below matches is itself the path to open, as with /dev/null.
        QString device = kind;
        if (kind == QLatin1String("file")) {
            QVERIFY(file.open());
            device = file.fileName();
        } else if (kind == QLatin1String("held")) {
            QVERIFY(pty.isValid());
            device = QFile::decodeName(pty.portPath());
            QCOMPARE(holder.AddPorts(pty.portPath().constData()), ZU_STATUS(ZU_OK));
            const std::uint32_t count = holder.EnumerateDevices();
            // The index to open is found by comparing descriptions with the port path; the loop
            // ends at the first successful open.
            for (std::uint32_t i = 0; i < count && !holder.IsOpen(); ++i) {
                if (pty.portPath() == holder.GetDescription(i).get())
                    QCOMPARE(holder.OpenDevice(i), ZU_STATUS(ZU_OK));
            }
            // Catches the case where no description matched, which the loop would pass over
            // silently.
            QVERIFY(holder.IsOpen());
        } else if (kind == QLatin1String("forbidden")) {
            QVERIFY(pty.isValid());
            device = QFile::decodeName(pty.portPath());
            QCOMPARE(::chmod(pty.portPath().constData(), 0), 0);
        }
        {
            // The open is over once the entry's click returns.
            Unprivileged user;
            // Mode 0 does not stop a superuser from opening the port, so this row also needs the
            // privileges dropped.
            if (kind == QLatin1String("forbidden"))
                QVERIFY(user.drop());
            // True is expected even though the open fails, so this result says nothing about the
            // port.
            QVERIFY(connectTo(device));
        }
        // Both arguments are filled in one pass, giving for example "cannot open /dev/null: not a
        // serial port".
        const QString said = QStringLiteral("cannot open %1: %2").arg(device, reason);
        QTRY_VERIFY(!ui().buttonConnect->isHidden());
        QVERIFY(!form->uartTerminal.IsOpen());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QTRY_COMPARE(ui().statusPanels[1]->text(), said);
        // The timer's disconnects keep it; the user's own disconnect ends it.
        QTest::qWait(100);
        QCOMPARE(ui().statusPanels[1]->text(), said);
        form->buttonDisconnectClick();
        QCOMPARE(ui().statusPanels[1]->text(), QStringLiteral("disconnected"));
    }
};

WINDOW_TEST_MAIN(QuarnApplication, TestConnectFailure)

#include "tst_connectfailure.moc"
