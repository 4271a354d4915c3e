// SPDX-License-Identifier: MIT
// The Console page in the window: the menu item, the page, the received blocks, the send path,
// Hold and Find.
#include "ConsolePage.h"
#include "ConsoleView.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "Quarnthread.h"
#include "ReceivedBlock.h"
#include "TerminalView.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// Drives the Console page through the form, mostly by handing it received blocks directly, and
// compares the console's screen with the text and hex views. Only the last test sends data through
// a device, the loop-back channel, with the worker threads running. The window is opened and
// closed around each test, and each test switches the page on for itself.
class ConsolePageTest : public QObject, WindowFixture {
    Q_OBJECT

    ConsoleView* console() const { return form->console->consoleView(); }
    // Delivers bytes as one block in a direct call, with no port or thread involved. The size is
    // passed along, so the data need not end at a zero byte.
    void receive(const QByteArray& bytes)
    {
        form->ReceiveBlock({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                            std::int32_t(bytes.size()), std::chrono::system_clock::now()});
    }
    // The menu item toggles, so this must be called with the page off. A failed check leaves only
    // this helper, and the calling test carries on.
    void turnOn()
    {
        form->ui->menuConsolePage->trigger();
        QVERIFY(console());
    }

private slots:
    void init()
    {
        openWindow();
        // Keyboard focus exists only in an active window, and the focus check and the typed keys
        // depend on it.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { closeWindow(); }

    void thirdPageOnTopWhileOn()
    {
        QTabWidget* pager = form->ui->tabPagerClient;
        QVERIFY(form->ui->menuConsolePage->isCheckable());
        QVERIFY(!form->ui->menuConsolePage->isChecked());
        QCOMPARE(pager->count(), 2);
        QVERIFY(!console());

        turnOn();
        QCOMPARE(pager->count(), 3);
        QCOMPARE(pager->tabText(2), QString("Console"));
        QCOMPARE(pager->currentIndex(), 2);
        QTRY_COMPARE(QApplication::focusWidget(), console());

        pager->setCurrentWidget(form->ui->tabPagerText);
        // With the page already on, this brings it to the front and adds no second tab.
        form->ShowConsolePage();
        QCOMPARE(pager->currentIndex(), 2);
        QCOMPARE(pager->count(), 3);

        form->ui->menuConsolePage->trigger();
        QCOMPARE(pager->count(), 2);
        QVERIFY(!console());
        QVERIFY(form->ui->buttonAnsiColours->toolTip().contains("Console"));
        QVERIFY(form->ui->buttonTimeStamps->toolTip().contains("Console"));
    }

    void everyViewTakesEveryBlock()
    {
        turnOn();
        // ESC [1;32m is the bytes 1b 5b 31 3b 33 32 6d: the console acts on the sequence and
        // leaves it out of its text, while the hex view shows it raw.
        receive("\x1b[1;32mgreen\x1b[0m and plain\r\n");
        QCOMPARE(console()->screen()->rowText(0), QString("green and plain"));
        QVERIFY(form->ui->memoText->text().contains("green"));
        QVERIFY(form->ui->memoHex->text().startsWith("1b 5b 31 3b 33 32 6d"));
    }

    void holdFreezesTheConsole()
    {
        turnOn();
        receive("before ");
        form->ui->buttonHold->setChecked(true);
        receive("during");
        // The row text comes without its trailing space, yet the space was kept: releasing Hold
        // gives "before during".
        QCOMPARE(console()->screen()->rowText(0), QString("before"));
        form->ui->buttonHold->setChecked(false);
        QCOMPARE(console()->screen()->rowText(0), QString("before during"));
    }

    void findSearchesTheConsole()
    {
        turnOn();
        for (int line = 0; line < 100; ++line)
            receive("line " + QByteArray::number(line) + "\r\n");
        form->ui->editFind->setText("LINE 7");
        form->buttonFindNextClick();
        QCOMPARE(console()->selectedText(), QString("line 7"));
        // A successful find also switches Hold on.
        QVERIFY(form->ui->buttonHold->isChecked());
        form->buttonFindNextClick();
        QCOMPARE(console()->selectedText(), QString("line 7"));
        QVERIFY(console()->selectionStart() > int(console()->text().indexOf("line 70")) - 1);
    }

    // Keys go through the send path to the device; the loop-back channel brings them back to
    // every view, the console's own cursor key included.
    void keysAndAnswersReachTheDevice()
    {
        openLoopBack();
        form->StartThreads();
        QVERIFY(form->outThread);
        turnOn();
        // With local echo on, typed keys could show up a second time beside their loop-back copy.
        form->ui->buttonLocalEcho->setChecked(false);
        form->onButtonDisplayLocalEcho();
        QTest::keyClicks(console(), "abc");
        QTest::keyClick(console(), Qt::Key_Left);
        QTest::keyClicks(console(), "X");
        // Left puts the cursor on the c and X overwrites it. The bytes come back through the
        // worker threads, hence the wait.
        QTRY_COMPARE(console()->screen()->rowText(0), QString("abX"));
        QVERIFY(form->ui->memoHex->text().contains("61 62 63 1b 5b 44 58"));
        // A cursor position query loops back as well, and the answer after it: Enter sent CR alone.
        QTest::keyClick(console(), Qt::Key_Return);
        // The carriage return has put the cursor back in the first column of the first row, so the
        // answer is ESC [1;1R, or 1b 5b 31 3b 31 52.
        form->SendBytes("\x1b[6n");
        QTRY_VERIFY(form->ui->memoHex->text().contains("1b 5b 36 6e 1b 5b 31 3b 31 52"));
    }
};

WINDOW_TEST_MAIN(QApplication, ConsolePageTest)
#include "tst_consolepage.moc"
