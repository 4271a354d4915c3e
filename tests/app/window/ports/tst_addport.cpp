// SPDX-License-Identifier: MIT
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "ModalResponder.h"
#include "PseudoTerminal.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QMenu>
#include <QWidgetAction>
#include <QtTest>
#include <memory>

// "Add Port..." in the connect-type popup, against the real driver library: what it accepts is
// listed from then on, in this window and every later one; what it refuses gets a box.
namespace {

const QString kRefusal = QStringLiteral("Cannot add \"%1\": a port is a tty path such as /dev/ttyUSB0, "
                                        "rfc2217://HOST:PORT or socket://HOST:PORT.");

QStringList captions(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!qobject_cast<const QWidgetAction*>(action))
            texts << action->text();
    }
    return texts;
}

// The "Connect UART" captions of a name, whatever serial number the library gave it.
QStringList listedAs(TForm1& form, const QString& name)
{
    form.ui->menuButtonBig->popup(QPoint(0, 0));
    form.ui->menuButtonBig->hide();
    return captions(form.ui->menuConnectUart)
        .filter(
            QRegularExpression(QStringLiteral("^%1 \\(PORT\\d+\\)$").arg(QRegularExpression::escape(name))));
}

} // namespace

class TestAddPort : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void acceptedNamesAreKept_data();
    void acceptedNamesAreKept();
    void refusedNameIsNotAdded_data();
    void refusedNameIsNotAdded();
    // Last: the pseudo-terminal's path stays listed for the run, and a later one may get it again.
    void addedPortIsListedForTheRun();
    void cancelAddsNothing();

private:
    // Runs "Add Port..." answering the dialog with answer (cancelling it when empty); the boxes
    // it showed.
    QStringList addPort(const QString& answer);

    std::unique_ptr<TForm1> form;
};

void TestAddPort::init()
{
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestAddPort::cleanup()
{
    form.reset();
}

QStringList TestAddPort::addPort(const QString& answer)
{
    ModalResponder responder(answer);
    form->ui->connectTypeAddPort->trigger();
    [&] { QCOMPARE(responder.dialogTitles, QStringList{QStringLiteral("Add Port")}); }();
    return responder.texts();
}

void TestAddPort::acceptedNamesAreKept_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("rfc2217, IPv4") << "rfc2217://127.0.0.1:7101"
                                   << "rfc2217://127.0.0.1:7101";
    QTest::newRow("socket, host name, blanks around") << "  socket://localhost:7102 "
                                                      << "socket://localhost:7102";
    QTest::newRow("rfc2217, IPv6") << "rfc2217://[::1]:7103"
                                   << "rfc2217://[::1]:7103";
    QTest::newRow("two at once, one twice")
        << "rfc2217://127.0.0.1:7104, socket://127.0.0.1:7105,rfc2217://127.0.0.1:7104"
        << "rfc2217://127.0.0.1:7104,socket://127.0.0.1:7105";
}

void TestAddPort::acceptedNamesAreKept()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(addPort(typed), QStringList());
    QCOMPARE(form->addedPorts.text(), kept);
    // Added once: the same names again change nothing.
    QCOMPARE(addPort(kept), QStringList());
    QCOMPARE(form->addedPorts.text(), kept);
    // Listed without being connected to: nothing listens at these addresses.
    for (const QString& name : kept.split(QLatin1Char(',')))
        QCOMPARE(listedAs(*form, name).size(), 1);
}

void TestAddPort::addedPortIsListedForTheRun()
{
    const PseudoTerminal pty;
    const QString path = QString::fromLocal8Bit(pty.portPath());
    QCOMPARE(addPort(path), QStringList());
    QCOMPARE(listedAs(*form, path).size(), 1);
    QCOMPARE(addPort(path), QStringList());
    QCOMPARE(listedAs(*form, path).size(), 1);
    // For the rest of the run: a later window lists it too, once, without having added it.
    form = std::make_unique<TForm1>();
    QCOMPARE(listedAs(*form, path).size(), 1);
    QCOMPARE(form->addedPorts.text(), QString());
}

void TestAddPort::refusedNameIsNotAdded_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("a Windows port") << "COM3";
    QTest::newRow("relative path") << "ttyUSB0";
    QTest::newRow("no port number") << "rfc2217://127.0.0.1";
    QTest::newRow("port out of range") << "socket://127.0.0.1:65536";
    QTest::newRow("no host") << "socket://:7104";
    QTest::newRow("other scheme") << "telnet://127.0.0.1:7105";
    // %PTY% stands for the path of a pseudo-terminal made for the test.
    QTest::newRow("one bad among good") << "%PTY%,COM4";
}

void TestAddPort::refusedNameIsNotAdded()
{
    QFETCH(QString, typed);
    const PseudoTerminal pty;
    const QString path = QString::fromLocal8Bit(pty.portPath());
    typed.replace(QStringLiteral("%PTY%"), path);
    QCOMPARE(addPort(typed), QStringList{kRefusal.arg(typed)});
    QCOMPARE(form->addedPorts.text(), QString());
    QCOMPARE(listedAs(*form, path), QStringList());
}

void TestAddPort::cancelAddsNothing()
{
    QCOMPARE(form->ui->popupConnectType->actions().last(), form->ui->connectTypeAddPort);
    QCOMPARE(addPort(QString()), QStringList());
    QCOMPARE(form->addedPorts.text(), QString());
}

WINDOW_TEST_MAIN(QApplication, TestAddPort)
#include "tst_addport.moc"
