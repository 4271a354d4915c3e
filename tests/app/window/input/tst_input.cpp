// SPDX-License-Identifier: MIT
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "Quarnthread.h"
#include "TerminalView.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Pushed after the bytes under test: once it is back, everything sent before it has been shown.
constexpr char kMarker = 0x7E;

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

void setClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace

// Drives the terminal's keyboard, clipboard and focus handling through a real window. The hex view
// is the record of what passed: bytes sent into the loopback come back and are listed there, so a
// test compares hexBytes() with the bytes it expects, ending in the marker. Each test gets a fresh
// window from init() and sets the echo and CR LF options itself.
class InputTest : public QObject, WindowFixture {
    Q_OBJECT

    // Sends the marker and waits until it is shown; the hex view then holds every byte sent.
    void waitForMarker()
    {
        // Tests that stay disconnected arrive here without worker threads. Starting them now lets
        // the marker travel, and anything that had wrongly gone into the channel earlier would
        // come back ahead of it.
        if (!form->outThread)
            form->StartThreads();
        // A failed check leaves just this helper, before the null pointer is used; the calling
        // test runs on to its own comparison.
        QVERIFY(form->outThread);
        form->outThread->PushByte(std::uint8_t(kMarker));
        // Retrying keeps the event loop turning, so received bytes can reach the view. The wait
        // would end early if the bytes under test themselves ended in 0x7E, so no row may use that
        // value last.
        QTRY_VERIFY(hexBytes(*hex).endsWith(kMarker));
    }

    void showPage(const QString& page)
    {
        // Any name but "Hex" selects the text page. viewOf() follows the same rule, so the two
        // agree on which view is on top.
        form->ui->tabPagerClient->setCurrentWidget(page == QLatin1String("Hex") ? form->ui->tabPagerHex
                                                                                : form->ui->tabPagerText);
    }

    TerminalView* viewOf(const QString& page) const { return page == QLatin1String("Hex") ? hex : text; }

    // A command from the ribbon takes the keyboard away from the terminal first.
    void focusElsewhere()
    {
        // Without this the terminal might hold the focus already, and a later focus check would
        // pass even if the command had not moved it.
        form->ui->cbUartBaud->setFocus();
        QCOMPARE(QApplication::focusWidget(), form->ui->cbUartBaud);
    }

private slots:
    void init()
    {
        openWindow();
        // Focus checks need an active window: QApplication::focusWidget() gives null while no
        // window of the application has the focus.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // A known value makes both outcomes visible: a stray copy replaces "clip", and a row
        // expecting "clip" afterwards means the clipboard was left alone.
        setClipboardText(QStringLiteral("clip"));
    }

    void cleanup() { closeWindow(); }

    // Crosses 12 keys with both views, echo off and on, and CR LF off and on, which makes 96 rows.
    // The expected echo is no column; typing() derives it from the bytes sent.
    void typing_data()
    {
        QTest::addColumn<bool>("inHexView");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<int>("localEcho");
        QTest::addColumn<int>("useCrLf");
        QTest::addColumn<QByteArray>("sent");

        struct Key {
            const char* name;
            int key;
            Qt::KeyboardModifiers modifiers;
            QString text; // what the platform reports; empty where some give none
            QByteArray sentCrLfOff;
            QByteArray sentCrLfOn;
        };
        // A character goes out as its low byte: U+20AC as 0xAC, U+010D as 0x0D. A Ctrl+letter
        // without text must still give its control code, the letter's low five bits: V is 0x56, so
        // 0x16.
        const Key keys[] = {
            {"a", Qt::Key_A, Qt::NoModifier, "a", "a", "a"},
            {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", "\r", "\r\n"},
            {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", "\r", "\r\n"},
            {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", "\t", "\t"},
            {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", "\b", "\b"},
            {"Esc", Qt::Key_Escape, Qt::NoModifier, "\x1b", "\x1b", "\x1b"},
            {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "\x03", "\x03", "\x03"},
            {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, "\x16", "\x16", "\x16"},
            {"Ctrl+V without text", Qt::Key_V, Qt::ControlModifier, "", "\x16", "\x16"},
            {"Ctrl+Z without text", Qt::Key_Z, Qt::ControlModifier, "", "\x1a", "\x1a"},
            {"U+20AC", 0x20AC, Qt::NoModifier, QString(QChar(0x20AC)), "\xac", "\xac"},
            // Only a whole 0x000D gains a line feed.
            {"U+010D", 0x010D, Qt::NoModifier, QString(QChar(0x010D)), "\r", "\r"},
        };
        for (const bool inHexView : {false, true}) {
            for (const Key& key : keys) {
                for (const int localEcho : {0, 1}) {
                    for (const int useCrLf : {0, 1}) {
                        QTest::addRow("%s in %s, echo %d, CR LF %d", key.name, inHexView ? "hex" : "text",
                                      localEcho, useCrLf)
                            << inHexView << key.key << int(key.modifiers) << key.text << localEcho << useCrLf
                            << (useCrLf ? key.sentCrLfOn : key.sentCrLfOff);
                    }
                }
            }
        }
    }

    // Sends one key to a connected window and checks the echo, the bytes on the line, the
    // clipboard and finally the rendering of both views.
    void typing()
    {
        QFETCH(bool, inHexView);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, keyText);
        QFETCH(int, localEcho);
        QFETCH(int, useCrLf);
        QFETCH(QByteArray, sent);
        form->localEcho = localEcho;
        form->useCrLf = useCrLf;
        openLoopBack();
        form->StartThreads();
        // A selection for the view's own Ctrl+C, and "clip" on the clipboard for its Ctrl+V.
        text->insertAtCaret(QStringLiteral("sel"));
        // All three letters are selected, so a view that treated Ctrl+C as its own copy command
        // would put "sel" on the clipboard.
        text->setSelection(0, 3);

        // The event carries the row's text as it stands, empty included, where keyClick() would
        // work out a text from the key.
        QTest::sendKeyEvent(QTest::Click, inHexView ? hex : text, Qt::Key(key), keyText,
                            Qt::KeyboardModifiers(modifiers));
        // The echo is in place before the handler returns, ahead of anything the device sends back.
        const QByteArray echo = localEcho ? sent.left(1) : QByteArray();
        // Compared at once, without a retry, because returning to the event loop could let
        // looped-back bytes in. The echo is one byte even when two are sent: Enter with CR LF on
        // echoes 0d and sends 0d 0a.
        QCOMPARE(hexBytes(*hex), echo);

        waitForMarker();
        const QByteArray shown = echo + sent + kMarker;
        // The echo and the returned bytes both count here. Enter with echo and CR LF on gives 0d,
        // then 0d 0a, then the marker 7e.
        QCOMPARE(hexBytes(*hex), shown);
        QCOMPARE(clipboardText(), QStringLiteral("clip"));
        // Rendering the same bytes again gives the same views: the key itself went into neither.
        const QString textShown = text->text();
        const QString hexShown = hex->text();
        // The threads stop before the views are emptied, so that nothing from the line mixes with
        // the bytes replayed below.
        form->StopThreads();
        text->clear();
        hex->clear();
        // The first rendering had these letters ahead of the bytes, so the replay needs them too
        // for the texts to match.
        text->insertAtCaret(QStringLiteral("sel"));
        receive(shown);
        QCOMPARE(textShown, text->text());
        QCOMPARE(hexShown, hex->text());
    }

    void typingWhileDisconnected_data()
    {
        QTest::addColumn<bool>("inHexView");
        QTest::newRow("text view") << false;
        QTest::newRow("hex view") << true;
    }

    // The channel is open but the worker threads are not started, which is what disconnected means
    // here. Echo and CR LF are both on, so that a key wrongly handled would leave a trace.
    void typingWhileDisconnected()
    {
        QFETCH(bool, inHexView);
        form->localEcho = 1;
        form->useCrLf = 1;
        openLoopBack();
        TerminalView* view = inHexView ? hex : text;
        QTest::keyClick(view, Qt::Key_A);
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        // Typing while disconnected is not even echoed, unlike a paste, whose echo still appears
        // in the text view.
        QCOMPARE(text->text(), QString());
        QCOMPARE(hex->text(), QString());
        // Nothing reached the open channel: the first byte to come back is the marker.
        waitForMarker();
        QCOMPARE(hexBytes(*hex), QByteArray(1, kMarker));
    }

    // Each row gives the clipboard, the settings and the selection, then the text view right after
    // the command and the bytes that must reach the line.
    void paste_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("localEcho");
        QTest::addColumn<int>("useCrLf");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<QByteArray>("sent");

        const QString abCrLfC = QStringLiteral("AB\r\nC");
        // The text view holds "one\ntwo" with the caret or a selection placed by the user.
        QTest::newRow("A B CR LF C, CR LF on")
            << abCrLfC << true << 0 << 1 << 1 << 0 << false << "one\ntwo" << QByteArray("AB\r\n\nC");
        // The CR LF setting adds a line feed after every CR, even one already followed by LF.
        // "AB\r\nC" goes out as five bytes here, but as the six bytes "AB\r\n\nC" in the row
        // above.
        QTest::newRow("A B CR LF C, CR LF off")
            << abCrLfC << true << 0 << 0 << 1 << 0 << false << "one\ntwo" << QByteArray("AB\r\nC");
        // The echo goes in at the caret, after the "o", and shows the CR LF pair as a single line
        // break.
        QTest::newRow("echo, connected")
            << abCrLfC << true << 1 << 0 << 1 << 0 << false << "oAB\nCne\ntwo" << QByteArray("AB\r\nC");
        QTest::newRow("lone CR, echo, CR LF on")
            << "\r" << true << 1 << 1 << 1 << 0 << false << "o\nne\ntwo" << QByteArray("\r\n");
        // Five characters from position 1 cover "ne\ntw", so "xy" lands between the first and the
        // last "o".
        QTest::newRow("echo replaces the selection")
            << "xy" << true << 1 << 0 << 1 << 5 << false << "oxyo" << QByteArray("xy");
        QTest::newRow("echo, not connected")
            << "xy" << false << 1 << 0 << 1 << 0 << false << "oxyne\ntwo" << QByteArray();
        QTest::newRow("no echo, not connected")
            << "xy" << false << 0 << 1 << 1 << 0 << false << "one\ntwo" << QByteArray();
        QTest::newRow("U+20AC") << QString(QChar(0x20AC)) << true << 0 << 0 << 1 << 0 << false << "one\ntwo"
                                << QByteArray("\xac");
        QTest::newRow("U+010D, CR LF on")
            << QString(QChar(0x010D)) << true << 0 << 1 << 1 << 0 << false << "one\ntwo" << QByteArray("\r");
        // With nothing to paste, the selected "ne" must survive even though echo is on.
        QTest::newRow("empty clipboard")
            << QString() << true << 1 << 1 << 1 << 2 << false << "one\ntwo" << QByteArray();
        QTest::newRow("from the menu")
            << "xy" << true << 1 << 1 << 1 << 0 << true << "oxyne\ntwo" << QByteArray("xy");
    }

    void paste()
    {
        QFETCH(QString, clipboard);
        QFETCH(bool, connected);
        QFETCH(int, localEcho);
        QFETCH(int, useCrLf);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(bool, fromMenu);
        QFETCH(QString, textAfter);
        QFETCH(QByteArray, sent);
        form->localEcho = localEcho;
        form->useCrLf = useCrLf;
        openLoopBack();
        if (connected)
            form->StartThreads();
        // A null string stands for a clipboard with no content at all, so it is cleared instead of
        // being given an empty text.
        if (clipboard.isEmpty())
            QGuiApplication::clipboard()->clear();
        else
            setClipboardText(clipboard);
        text->insertAtCaret(QStringLiteral("one\ntwo"));
        text->setSelection(selectionStart, selectionLength);
        hex->insertAtCaret(QStringLiteral("ee \n"));
        // The caret is put at the start, away from where it must end up, so the caret check below
        // proves that the paste moved it.
        hex->setSelection(0, 0);
        focusElsewhere();

        if (fromMenu)
            form->ui->Paste1->trigger();
        else
            QTest::mouseClick(form->ui->buttonPaste, Qt::LeftButton);

        // This must come before the marker wait, during which the looped-back bytes are shown as
        // well.
        QCOMPARE(text->text(), textAfter);
        // Both views end with the caret behind their last character and nothing selected, whatever
        // the row, the empty clipboard included.
        for (const TerminalView* view : {text, hex}) {
            QCOMPARE(view->caretPosition(), view->text().size());
            QCOMPARE(view->selectionLength(), 0);
        }
        QCOMPARE(QApplication::focusWidget(), text);
        waitForMarker();
        // The 0xEE put in beforehand comes first, then one copy of the sent bytes. A pasted echo
        // goes to the text view alone; in the hex view it would show as a second copy.
        QCOMPARE(hexBytes(*hex), '\xee' + sent + kMarker);
    }

    void copy_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<int>("textSelectionLength");
        QTest::addColumn<QString>("copied");
        // The text view holds "hello world" selected from its start, the hex view "68 65 " all selected.
        QTest::newRow("Text on top") << "Text" << false << 5 << "hello";
        QTest::newRow("Hex on top") << "Hex" << false << 11 << "hello world";
        QTest::newRow("Hex on top, from the menu") << "Hex" << true << 5 << "hello";
        QTest::newRow("no selection in the text view") << "Hex" << false << 0 << "clip";
        QTest::newRow("no selection, from the menu") << "Text" << true << 0 << "clip";
    }

    // Copy takes its text from the text view whichever page is on top, while the focus goes to the
    // view of the page that is showing.
    void copy()
    {
        QFETCH(QString, page);
        QFETCH(bool, fromMenu);
        QFETCH(int, textSelectionLength);
        QFETCH(QString, copied);
        showPage(page);
        text->insertAtCaret(QStringLiteral("hello world"));
        text->setSelection(0, textSelectionLength);
        hex->insertAtCaret(QStringLiteral("68 65 "));
        // The hex view is fully selected in each row, so copying from the wrong view would leave
        // "68 65 " on the clipboard.
        hex->setSelection(0, 6);
        focusElsewhere();

        if (fromMenu)
            form->ui->Copy1->trigger();
        else
            QTest::mouseClick(form->ui->buttonCopy, Qt::LeftButton);

        QCOMPARE(clipboardText(), copied);
        QCOMPARE(QApplication::focusWidget(), viewOf(page));
    }

    void clear_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("via");
        QTest::newRow("button") << "Text"
                                << "buttonClear";
        QTest::newRow("text view's menu") << "Text"
                                          << "Clear1";
        QTest::newRow("hex view's menu") << "Hex"
                                         << "MenuItem3";
    }

    // One command must empty both views, not just the one on top, and then give the focus to the
    // view on the current page.
    void clear()
    {
        QFETCH(QString, page);
        QFETCH(QString, via);
        showPage(page);
        const QByteArray bytes("one\r\ntwo");
        receive(bytes);
        // Two selected characters show that clearing removes the whole text and not merely the
        // selection.
        text->setSelection(1, 2);
        focusElsewhere();

        // Any other name is looked up as the object name of a QAction below the form, so the data
        // rows must match those names exactly.
        if (via == QLatin1String("buttonClear"))
            QTest::mouseClick(form->ui->buttonClear, Qt::LeftButton);
        else
            form->findChild<QAction*>(via)->trigger();

        QCOMPARE(text->text(), QString());
        QCOMPARE(hex->text(), QString());
        // An emptied view has no rows at all, rather than one empty row.
        QCOMPARE(text->rowCount(), 0);
        QCOMPARE(hex->rowCount(), 0);
        QCOMPARE(QApplication::focusWidget(), viewOf(page));
    }

    void focusActiveView_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("Text") << "Text";
        QTest::newRow("Hex") << "Hex";
    }

    void focusActiveView()
    {
        QFETCH(QString, page);
        showPage(page);
        focusElsewhere();
        // Called directly, without a ribbon command, to check the focus rule by itself.
        form->FocusActiveView();
        QCOMPARE(QApplication::focusWidget(), viewOf(page));
    }

    void contextMenus_data()
    {
        QTest::addColumn<bool>("hexView");
        QTest::addColumn<QStringList>("entries");
        // Texts are compared with their "&" mnemonic marks and in menu order, so a renamed, added
        // or moved entry fails the row.
        QTest::newRow("text view") << false << QStringList{"&Copy", "&Paste", "Clea&r"};
        QTest::newRow("hex view") << true << QStringList{"Clea&r"};
    }

    void contextMenus()
    {
        QFETCH(bool, hexView);
        QFETCH(QStringList, entries);
        TerminalView* view = hexView ? hex : text;
        QMenu* menu = hexView ? form->ui->popupMemoHexContext : form->ui->popupMemoTextContext;
        // The view's page has to be on top first, since a widget on a hidden tab has no visible
        // place for the menu to open at.
        showPage(hexView ? QStringLiteral("Hex") : QStringLiteral("Text"));
        const QPoint at(10, 10);
        // The event goes to the viewport, the child that receives mouse input in a scroll area,
        // with the same point given in local and in screen coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        QTRY_VERIFY(menu->isVisible());
        QStringList shown;
        for (const QAction* action : menu->actions())
            shown << action->text();
        QCOMPARE(shown, entries);
        // An open popup holds the mouse and keyboard, so it is closed before the window is torn
        // down.
        menu->hide();
    }
};

WINDOW_TEST_MAIN(QApplication, InputTest)
#include "tst_input.moc"
