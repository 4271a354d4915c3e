// SPDX-License-Identifier: MIT
#include "ConsoleView.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "ModalResponder.h"
#include "QuarnApplication.h"
#include "Quarnthread.h"
#include "SendBar.h"
#include "TerminalView.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Pushed after the bytes under test: once it is back, everything sent before it has been shown.
constexpr char kMarker = 0x7E;

QByteArray settingsXml(const QByteArray& children)
{
    return "<QUARNSettings1>" + children + "</QUARNSettings1>";
}

} // namespace

class TestSendBarWindow : public QObject, WindowFixture {
    Q_OBJECT

    QTemporaryDir folder;

    FormquarnUi& ui() { return *form->ui; }
    SendBar& bar() { return *ui().sendBar; }

    void connectLoopBack()
    {
        openLoopBack();
        form->StartThreads();
        // sentSoFar pushes its marker through this thread, so it must exist before a test asks
        // what was sent.
        QVERIFY(form->outThread);
    }

    // Everything sent so far, as the loop-back channel gave it back, markers left out.
    QByteArray sentSoFar()
    {
        // Reads the view afresh on each call, as the wait below needs. A test must not send 7E
        // itself, since it would be counted and then removed as a marker.
        const auto markers = [this] { return hexBytes(*ui().memoHex).count(kMarker); };
        // Markers of earlier calls stay in the view, so the wait is for one more than there were,
        // not for the first.
        const qsizetype before = markers();
        form->outThread->PushByte(std::uint8_t(kMarker));
        // On a timeout the returned text differs from the bytes a test expects, so its comparison
        // fails and prints the reason.
        if (!QTest::qWaitFor([&] { return markers() > before; }))
            return "(the marker never came back)";
        return hexBytes(*ui().memoHex).replace(kMarker, QByteArray());
    }

    void sendLine(const QString& line)
    {
        QTest::keyClicks(bar().lineField(), line);
        QTest::keyClick(bar().lineField(), Qt::Key_Return);
    }

    QString writeFile(const QByteArray& bytes)
    {
        // The same path is used each time: a second call replaces the first file.
        const QString path = folder.filePath(QStringLiteral("bar.quarn"));
        QFile file(path);
        // A short write counts as a failure too; the caller sees it as an empty path.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    void init()
    {
        openWindow();
        // A widget has the keyboard focus only in the active window, and the tests check hasFocus.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { closeWindow(); }

    void offAtStartAndGrowsTheWindow()
    {
        QVERIFY(!ui().menuSendBar->isChecked());
        QVERIFY(!bar().isVisible());
        const QSize before = form->size();
        const int viewHeight = ui().tabPagerClient->height();
        ui().menuSendBar->trigger();
        QTRY_VERIFY(bar().isVisible());
        // The window grows by exactly the height of the bar, so the pages above keep theirs. The
        // checks retry because the layout settles in the event loop.
        QTRY_COMPARE(form->height(), before.height() + bar().height());
        QCOMPARE(form->width(), before.width());
        QTRY_COMPARE(ui().tabPagerClient->height(), viewHeight);
        ui().menuSendBar->trigger();
        QVERIFY(!bar().isVisible());
        QTRY_COMPARE(form->size(), before);
        QTRY_COMPARE(ui().tabPagerClient->height(), viewHeight);
    }

    void disabledWhileDisconnected()
    {
        ui().menuSendBar->trigger();
        // Macro buttons are tool buttons, so a direct child of type QPushButton is the candidate
        // for Send; its accessible name is checked below before it is used.
        auto* send = bar().findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
        // Set before connecting, to show that a macro button made while disconnected starts out
        // disabled.
        bar().setMacros({{QStringLiteral("Ping"), QStringLiteral("p"), false, 0ms}});
        QVERIFY(send && send->accessibleName() == QStringLiteral("Send"));
        QToolButton* macro = nullptr;
        for (auto* button : bar().findChildren<QToolButton*>())
            macro = button->accessibleName() == QStringLiteral("Ping") ? button : macro;
        QVERIFY(macro);
        QVERIFY(!send->isEnabled());
        QVERIFY(!macro->isEnabled());
        connectLoopBack();
        QVERIFY(send->isEnabled());
        QVERIFY(macro->isEnabled());
        form->StopThreads();
        QVERIFY(!send->isEnabled());
        QVERIFY(!macro->isEnabled());
    }

    void sendsBehindWhatWasTyped()
    {
        // With the echo on, the hex view would hold each byte twice, once echoed and once come
        // back. The handler is called directly after the box is set.
        ui().buttonLocalEcho->setChecked(false);
        form->onButtonDisplayLocalEcho();
        ui().menuSendBar->trigger();
        connectLoopBack();
        bar().lineEndList()->setCurrentText(QStringLiteral("CR LF"));
        QTest::keyClick(ui().memoText, Qt::Key_A);
        // The field receives a backslash, "x7f" and no raw control byte; the bar turns the escape
        // into the one byte 7F and adds CR LF.
        sendLine(QStringLiteral("b\\x7f"));
        QVERIFY(bar().lineField()->hasFocus());
        QTest::keyClick(ui().memoText, Qt::Key_C);
        bar().hexBox()->setChecked(true);
        // In hex mode the digits are the bytes, "d" and "e", and the chosen CR LF is not added.
        sendLine(QStringLiteral("64 65"));
        // Typed keys and sent lines must come out in the order they were made: a, then b 7F CR LF,
        // then c, then d e.
        QCOMPARE(sentSoFar(), QByteArray("ab\x7f\r\nc"
                                         "de"));
    }

    void localEchoShowsItAsAPaste()
    {
        ui().menuSendBar->trigger();
        connectLoopBack();
        ui().buttonLocalEcho->setChecked(true);
        form->onButtonDisplayLocalEcho();
        bar().lineEndList()->setCurrentText(QStringLiteral("None"));
        sendLine(QStringLiteral("echoed"));
        // Called for its wait: once the marker is back, the line before it is in the view as well.
        // The result is not needed.
        sentSoFar();
        // Once echoed, once come back.
        QCOMPARE(ui().memoText->text().count(QStringLiteral("echoed")), 2);
        ui().buttonLocalEcho->setChecked(false);
        form->onButtonDisplayLocalEcho();
        sendLine(QStringLiteral("silent"));
        sentSoFar();
        QCOMPARE(ui().memoText->text().count(QStringLiteral("silent")), 1);
    }

    void ctrlFunctionKeysPressTheMacros()
    {
        connectLoopBack();
        bar().setMacros({{QStringLiteral("One"), QStringLiteral("1"), false, 0ms},
                         {QStringLiteral("Two"), QStringLiteral("2"), false, 0ms}});
        // Off, the bar takes no keys.
        QTest::keyClick(ui().memoText, Qt::Key_F2, Qt::ControlModifier);
        // The key reaches neither the macro nor the device, although the macros are already set.
        QCOMPARE(sentSoFar(), QByteArray());
        ui().menuSendBar->trigger();
        ui().memoText->setFocus();
        QTest::keyClick(ui().memoText, Qt::Key_F2, Qt::ControlModifier);
        // A macro leaves the keyboard where it was.
        QVERIFY(ui().memoText->hasFocus());
        ui().cbUartBaud->setFocus();
        // The shortcut has to work from any part of the window, here from a combo box, which sends
        // the "1".
        QTest::keyClick(ui().cbUartBaud, Qt::Key_F1, Qt::ControlModifier);
        // The console would take Ctrl+F1 for the device; with the bar on it is the macro's.
        ui().menuConsolePage->trigger();
        auto* console = form->findChild<ConsoleView*>();
        QVERIFY(console);
        // A widget on a hidden page cannot take the focus, so the console's page is brought to the
        // front first.
        ui().tabPagerClient->setCurrentWidget(console->parentWidget());
        console->setFocus();
        QTest::keyClick(console, Qt::Key_F2, Qt::ControlModifier);
        // No macro at that place: the key is the console's as before.
        QTest::keyClick(console, Qt::Key_F3, Qt::ControlModifier);
        // The first "2" came from the text view, "1" from the combo box, the second "2" from the
        // console. The rest is the console's own sequence for Ctrl+F3, in which 5 is the modifier
        // code for Ctrl.
        QCOMPARE(sentSoFar(), QByteArray("212\x1b[1;5R"));
    }

    void settingsRoundTripWithoutTheHistory()
    {
        ui().menuSendBar->trigger();
        connectLoopBack();
        // Sent while connected so that the line enters the history, whose contents must stay out
        // of the file.
        sendLine(QStringLiteral("secret password"));
        bar().lineEndList()->setCurrentText(QStringLiteral("LF"));
        bar().hexBox()->setChecked(true);
        // The name needs escaping in XML. The text holds a backslash and an "r", and must come
        // back as typed, not as a carriage return.
        const QList<Macro> macros{{QStringLiteral("Reset <&>"), QStringLiteral("reset\\r"), false, 0ms},
                                  {QStringLiteral("Poll"), QStringLiteral("55 01"), true, 250ms}};
        bar().setMacros(macros);
        const QString path = folder.filePath(QStringLiteral("saved.quarn"));
        form->SaveSettingsFile(path);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray xml = saved.readAll();
        QVERIFY(!xml.contains("secret"));

        // A new window has none of these settings, so what it shows after loading came from the
        // file.
        TForm1 other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // Measured once the window is on screen and before the load, so the growth found below is
        // due to the bar alone.
        const QSize before = other.size();
        const int viewHeight = other.ui->tabPagerClient->height();
        other.LoadSettingsFile(path);
        QVERIFY(other.ui->menuSendBar->isChecked());
        QVERIFY(!other.ui->sendBar->isHidden());
        // The macros' buttons, loaded after the bar was shown, leave its height as it was.
        QTRY_COMPARE(other.size(), QSize(before.width(), before.height() + other.ui->sendBar->height()));
        QTRY_COMPARE(other.ui->tabPagerClient->height(), viewHeight);
        QCOMPARE(other.ui->sendBar->lineEndList()->currentText(), QStringLiteral("LF"));
        QVERIFY(other.ui->sendBar->hexBox()->isChecked());
        QCOMPARE(other.ui->sendBar->macros(), macros);
        QVERIFY(other.ui->sendBar->history().lines().isEmpty());
    }

    void badMacroIsToldAndTheRestLoads()
    {
        // The bad macro stands between two good ones, so loading must go on after it. Its name is
        // escaped in the file and must appear in the message as literal "<b>", not as formatting.
        const QString path = writeFile(
            settingsXml("<Baud>19200</Baud><LineEnd>CR LF</LineEnd><SendHex>on</SendHex><Macros>"
                        "<Macro name=\"Good\">g</Macro><Macro name=\"&lt;b&gt;Bad\" period=\"5\">b</Macro>"
                        "<Macro name=\"Also good\" hex=\"on\">0d</Macro></Macros>"));
        QVERIFY(!path.isEmpty());
        // Has to exist before the load, since it answers the error box and keeps its text.
        ModalResponder responder;
        form->LoadSettingsFile(path);
        QCOMPARE(responder.texts(),
                 QStringList{QStringLiteral("Macro \"<b>Bad\": the repeat period 5 ms is neither 0 nor "
                                            "between 10 and 3600000 ms.")});
        QCOMPARE(ui().cbUartBaud->currentText(), QStringLiteral("19200"));
        QCOMPARE(bar().lineEndList()->currentText(), QStringLiteral("CR LF"));
        QVERIFY(bar().hexBox()->isChecked());
        // Three macros less the refused one; the last being "Also good" shows that the one after
        // the error was kept.
        QCOMPARE(bar().macros().size(), 2);
        QCOMPARE(bar().macros().last().name, QStringLiteral("Also good"));
        // A file without the bar's elements leaves it as it is.
        const QString other = writeFile(settingsXml("<Baud>9600</Baud>"));
        // This file names the baud rate alone, so both macros and the line end from the first load
        // must remain.
        form->LoadSettingsFile(other);
        QCOMPARE(bar().macros().size(), 2);
        QCOMPARE(bar().lineEndList()->currentText(), QStringLiteral("CR LF"));
    }
};

WINDOW_TEST_MAIN(QuarnApplication, TestSendBarWindow)
#include "tst_sendbar_window.moc"
