// SPDX-License-Identifier: MIT
#include "BoardProbe.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "ModalResponder.h"
#include "QuarnApplication.h"
#include "Quarnthread.h"
#include "RecordingApplication.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <functional>

using Action = std::function<void(TForm1&)>;
Q_DECLARE_METATYPE(Action)

namespace {

QAction* entryTagged(const QMenu* menu, int tag)
{
    for (QAction* action : menu->actions()) {
        if (action->data() == QVariant(tag))
            return action;
    }
    return nullptr;
}

void trigger(QAction* entry)
{
    QVERIFY(entry);
    entry->trigger();
}

} // namespace

// A handler that fails shows the failure in the application's error box itself: nothing it throws
// reaches the last guard in the application object, and the program goes on.
class TestFailures : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void handlerShowsItsFailure_data();
    void handlerShowsItsFailure();

private:
    std::unique_ptr<TForm1> form;
    std::unique_ptr<BoardProbe> probe;
    QTemporaryDir folder;
};

void TestFailures::init()
{
    form = std::make_unique<TForm1>();
    form->ui->Timer1->stop();
    probe = std::make_unique<BoardProbe>(*form);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestFailures::cleanup()
{
    probe.reset();
    form.reset();
}

void TestFailures::handlerShowsItsFailure_data()
{
    QTest::addColumn<bool>("openFirst");
    QTest::addColumn<Action>("action");

    QTest::newRow("baud text edited")
        << true << Action([](TForm1& form) { form.ui->cbUartBaud->setEditText(QStringLiteral("abc")); });
    QTest::newRow("Load button") << true
                                 << Action([](TForm1& form) { form.ui->buttonLoadSettings->click(); });
    QTest::newRow("Load Settings entry")
        << true << Action([](TForm1& form) { form.ui->menuLoadSettings->trigger(); });
    QTest::newRow("connect from the application menu") << false << Action([](TForm1& form) {
        form.buttonBigClick();
        trigger(entryTagged(form.ui->menuConnectQuarn, 0));
    });
    QTest::newRow("connect from the drop-down") << false << Action([](TForm1& form) {
        form.FillConnectMenu(form.ui->dropdownConnectMenu);
        trigger(entryTagged(form.ui->dropdownConnectMenu, 0));
    });
}

void TestFailures::handlerShowsItsFailure()
{
    QFETCH(bool, openFirst);
    QFETCH(Action, action);
    const QString file = folder.filePath(QStringLiteral("abc.quarn"));
    QFile settings(file);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("<QUARNSettings1><Baud>abc</Baud><LocalEcho>on</LocalEcho></QUARNSettings1>");
    settings.close();
    // Taken without a word while closed; converted by whatever applies it to an open channel.
    if (openFirst)
        QVERIFY(probe->openTerminal());
    else
        form->ui->cbUartBaud->setEditText(QStringLiteral("abc"));
    RecordingApplication& application = RecordingApplication::instance();
    application.failures.clear();
    ModalResponder responder(file);

    // Run from the event loop, as a user's click is: a failure that escaped would reach notify.
    QMetaObject::invokeMethod(
        form.get(), [&] { action(*form); }, Qt::QueuedConnection);

    QTRY_VERIFY(responder.boxes.size() + application.failures.size() > 0);
    QCOMPARE(application.failures, QStringList());
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("''abc'' is not a valid integer value.")});
    QCOMPARE(responder.boxes.first().title, QString::fromLatin1(QuarnApplication::kTitle));
    QCOMPARE(responder.boxes.first().icon, QMessageBox::Critical);
    // The failure ended the operation: the channel is open, nothing after the rate was applied.
    QVERIFY(form->uartTerminal.IsOpen());
    QVERIFY(!form->inThread && !form->outThread);
    QCOMPARE(form->localEcho, 0);
    // And the program goes on.
    form->ui->menuDisconnect->trigger();
    QVERIFY(!form->uartTerminal.IsOpen());
}

WINDOW_TEST_MAIN(RecordingApplication, TestFailures)
#include "tst_failures.moc"
