// SPDX-License-Identifier: MIT
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "HoldQueue.h"
#include "TerminalRenderer.h"
#include "TerminalView.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"

#include <QClipboard>
#include <QLabel>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Lines of any bytes and length, some far wider than the view, some ending in CR, LF or both.
QByteArray randomLines(QRandomGenerator& random, int size)
{
    static const QByteArray ends[] = {"\n", "\r", "\r\n"};
    QByteArray bytes;
    while (bytes.size() < size) {
        // About half the lines have up to 29 bytes and the others up to 399, so both short and
        // wrapped lines occur.
        const int length = random.bounded(2) ? int(random.bounded(30u)) : int(random.bounded(400u));
        // Positions 6, 13, 20 and so on get a blank, the others any byte, so CR, LF and escape may
        // also turn up inside a line.
        for (int i = 0; i < length; ++i)
            bytes += i % 7 == 6 ? ' ' : char(random.bounded(256u));
        bytes += ends[random.bounded(3u)];
    }
    // Cuts to exactly the size asked for. A block may thus end within a line or between CR and LF,
    // and the next one has to go on from there.
    return bytes.left(size);
}

} // namespace

// Checks that Hold freezes both views while incoming blocks and echoes wait in a queue, and that
// release shows them in the order they came. Data is fed straight into the window through the
// fixture, without a device. The main check feeds the same bytes to a second window that is never
// held and expects both to end alike; the others look at the queue's bound, the status text, the
// selection and the key that toggles Hold.
class HoldTest : public QObject, WindowFixture {
    Q_OBJECT

    void hold(bool down) { form->ui->buttonHold->setChecked(down); }

private slots:
    void init()
    {
        openWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { closeWindow(); }

    void releasedViewsEndAsWithoutHold_data()
    {
        QTest::addColumn<int>("useCrLf");
        QTest::addColumn<int>("heldBytes");
        QTest::newRow("CR LF off, a few blocks") << 0 << 20000;
        QTest::newRow("CR LF on, a few blocks") << 1 << 20000;
        // 600000 bytes is enough to make the views drop old rows, so the release must also end
        // with the same rows dropped.
        QTest::newRow("CR LF off, past the row limit") << 0 << 600000;
        QTest::newRow("CR LF on, past the row limit") << 1 << 600000;
    }

    void releasedViewsEndAsWithoutHold()
    {
        QFETCH(int, useCrLf);
        QFETCH(int, heldBytes);
        TForm1 reference;
        // Rows and scroll positions are compared later, so both windows have to wrap at the same
        // width.
        reference.resize(772, 442);
        reference.show();
        // Seeded from the row's own values, so each row feeds the same bytes on every run and a
        // failure can be repeated.
        QRandomGenerator random(quint32(heldBytes + useCrLf));
        for (TForm1* each : {form.get(), &reference}) {
            each->useCrLf = useCrLf;
            // Ends in an open line, so the first held bytes have to continue it after the release
            // and not start a new one.
            receive(*each, "before the hold\r\nan open line ");
        }
        hold(true);
        const QString textBefore = text->text();
        const QString hexBefore = hex->text();
        for (int sent = 0; sent < heldBytes;) {
            // Blocks have 1 to 4096 bytes, about 2048 on average, so the small rows hold some ten
            // blocks and the large ones about 300. Echo bytes are not counted in the total.
            const QByteArray block = randomLines(random, 1 + int(random.bounded(4096u)));
            sent += int(block.size());
            // An echo waits in the queue between the blocks, as it came.
            const std::uint8_t echo = std::uint8_t(random.bounded(256u));
            for (TForm1* each : {form.get(), &reference}) {
                receive(*each, block);
                each->DisplayEcho(echo);
            }
        }
        QCOMPARE(text->text(), textBefore);
        QCOMPARE(hex->text(), hexBefore);
        hold(false);
        const std::pair<TerminalView*, TerminalView*> pairs[] = {{text, reference.ui->memoText},
                                                                 {hex, reference.ui->memoHex}};
        // Equal text alone would not do: the row count shows equal wrapping, and the caret and
        // scroll bar show that the view ends at the same place.
        for (const auto& [released, shown] : pairs) {
            QCOMPARE(released->text(), shown->text());
            QCOMPARE(released->rowCount(), shown->rowCount());
            QCOMPARE(released->caretPosition(), shown->caretPosition());
            QCOMPARE(released->verticalScrollBar()->value(), shown->verticalScrollBar()->value());
        }
        // Rendering goes on as usual afterwards.
        for (TForm1* each : {form.get(), &reference})
            receive(*each, "after\n");
        QCOMPARE(text->text(), reference.ui->memoText->text());
    }

    void selectionSurvivesIncomingBlocks()
    {
        for (int i = 0; i < 200; ++i)
            receive("line " + QByteArray::number(i) + "\r\n");
        hold(true);
        text->verticalScrollBar()->setValue(10);
        text->setSelection(text->text().indexOf(QStringLiteral("line 42")), 9);
        const int top = text->verticalScrollBar()->value();
        for (int i = 0; i < 2000; ++i)
            receive("more " + QByteArray::number(i) + "\r\n");
        QCOMPARE(text->selectionLength(), 9);
        QCOMPARE(text->verticalScrollBar()->value(), top);
        form->buttonCopyClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("line 42\n\n"));
    }

    void boundDropsTheOldestAndSaysSo()
    {
        // Room for four entries of eight bytes and five more bytes.
        form->render->holdQueue = std::make_unique<HoldQueue>(5 * (HoldQueue::kEntryOverhead + 8) - 3);
        receive("open");
        hold(true);
        for (int i = 0; i < 10; ++i)
            receive("block " + QByteArray::number(i) + "\n");
        form->UpdateHoldStatus();
        QCOMPARE(form->ui->statusHold->text(), QStringLiteral("Held: 37 bytes waiting, 43 dropped"));
        // Block 5 is the one cut: its first three bytes "blo" are dropped and "ck 5" with its line
        // feed remains, so the bound removes bytes and not only whole blocks.
        hold(false);
        // The open line is closed, the notice stands on its own line, the newest bytes follow.
        QCOMPARE(
            text->text(),
            QStringLiteral("open\n[43 held bytes dropped]\nck 5\nblock 6\nblock 7\nblock 8\nblock 9\n"));
        QVERIFY(hex->text().startsWith(
            QStringLiteral("6f 70 65 6e \n[43 held bytes dropped]\n63 6b 20 35 0a \n62 6c ")));
    }

    void statusShowsWhatWaits()
    {
        QLabel* status = form->ui->statusHold;
        QVERIFY(!status->isVisible());
        hold(true);
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), QStringLiteral("Held: 0 bytes waiting"));
        receive("12345");
        form->DisplayEcho('6');
        // Five received bytes and one echo count together. The label is refreshed a little after
        // the data comes, so the test waits for it.
        QTRY_COMPARE(status->text(), QStringLiteral("Held: 6 bytes waiting"));
        hold(false);
        QVERIFY(!status->isVisible());
        QCOMPARE(text->text(), QStringLiteral("123456"));
    }

    void scrollLockToggles()
    {
        for (TerminalView* view : {text, hex}) {
            // The view's parent is its tab page, which must be on top before the view can take the
            // focus.
            form->ui->tabPagerClient->setCurrentWidget(view->parentWidget());
            view->setFocus();
            QTest::keyClick(view, Qt::Key_ScrollLock);
            QVERIFY(form->ui->buttonHold->isChecked());
            receive("x");
            // Checked on the text view in both passes, so the key pressed in the hex view must
            // hold the text view too.
            QCOMPARE(text->text(), QString());
            QTest::keyClick(view, Qt::Key_ScrollLock);
            QVERIFY(!form->ui->buttonHold->isChecked());
            QCOMPARE(text->text(), QStringLiteral("x"));
            // Empties the views, because the next pass expects a single "x" again.
            form->buttonClearClick();
        }
    }

    void pasteEchoWaitsInTheQueue()
    {
        form->localEcho = 1;
        receive("abc\n");
        hold(true);
        text->setSelection(0, 2);
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted\r\ntext"));
        form->buttonPasteClick();
        receive("def");
        QCOMPARE(text->text(), QStringLiteral("abc\n"));
        QCOMPARE(text->selectionLength(), 2);
        hold(false);
        // The pasted text comes before "def", as it was queued first. Its CR LF shows as one line
        // break.
        QCOMPARE(text->text(), QStringLiteral("abc\npasted\ntextdef"));
        // The echo of the paste appears only in the text view; the hex view lists just the bytes
        // received.
        QCOMPARE(hex->text(), QStringLiteral("61 62 63 0a \n64 65 66 "));
        QCOMPARE(text->caretPosition(), text->text().size());
    }

    void holdWithNothingWaitingKeepsTheSelection()
    {
        receive("abc");
        hold(true);
        text->setSelection(1, 1);
        // With an empty queue there is nothing to render on release, so the selection has to stay.
        hold(false);
        QCOMPARE(text->selectionStart(), 1);
        QCOMPARE(text->selectionLength(), 1);
    }
};

WINDOW_TEST_MAIN(QApplication, HoldTest)
#include "tst_hold.moc"
