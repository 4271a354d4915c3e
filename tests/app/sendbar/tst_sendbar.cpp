// SPDX-License-Identifier: MIT
#include "NamedChild.h"
#include "RecordingOutlet.h"
#include "SendBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Drives the send bar through key presses and clicks and compares what arrives at a recording
// outlet. Typed text goes through the hex box and the line end list before it is offered; macro
// buttons and Ctrl with a function key go through the player to the same outlet. The tests also
// cover the red mark on bad input, the history, the state without an outlet, and how the bar
// behaves with many macros. Most of them use the struct below, which shows the bar in an active
// window because they check keyboard focus.
const QList<Macro> kMacros{
    {QStringLiteral("R&D"), QStringLiteral("rd\\r"), false, 0ms},
    {QStringLiteral("Poll"), QStringLiteral("55"), true, 1000ms},
};

// A shown bar joined to its outlet. The outlet is declared first, so it outlives the bar that
// points to it.
struct Bar {
    RecordingOutlet outlet;
    SendBar bar;
    Bar()
    {
        bar.setOutlet(&outlet);
        bar.showInWindow(true);
        bar.activateWindow();
        // The focus checks need the bar's window to be the active one.
        if (!QTest::qWaitForWindowActive(&bar))
            qFatal("the bar's window never became active");
    }
    // Looked up anew at each call, by the accessible name, so no pointer is kept.
    QLineEdit* field() { return namedChild<QLineEdit>(bar, QStringLiteral("Send Line")); }
    // Enters the text key by key and then presses Return, which is one of the ways to send.
    void type(const QString& text)
    {
        QTest::keyClicks(field(), text);
        QTest::keyClick(field(), Qt::Key_Return);
    }
};

} // namespace

class TestSendBar : public QObject {
    Q_OBJECT
private slots:
    void startsNamedWithCr();
    void sendsWithTheLineEnd_data();
    void sendsWithTheLineEnd();
    void refusesBadHexInRed();
    void walksTheHistory();
    void disabledWithoutOutlet();
    void macroButtons();
    void twelveMacrosKeepTheBarNarrow();
};

void TestSendBar::startsNamedWithCr()
{
    SendBar bar;
    for (const char* name : {"Send Line", "Line End", "Hex", "Send", "Macros..."})
        QVERIFY2(namedChild<QWidget>(bar, QString::fromLatin1(name)), name);
    QCOMPARE(bar.lineEndList()->currentText(), QStringLiteral("CR"));
    QVERIFY(!bar.hexBox()->isChecked());
    // Hex input gets no line end, so the list is switched off while the box is checked and comes
    // back afterwards.
    bar.hexBox()->setChecked(true);
    QVERIFY(!bar.lineEndList()->isEnabled());
    bar.hexBox()->setChecked(false);
    QVERIFY(bar.lineEndList()->isEnabled());
}

void TestSendBar::sendsWithTheLineEnd_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("CR") << QStringLiteral("CR") << false << QStringLiteral("status")
                        << QByteArray("status\r");
    // The escape is resolved before the line end is added: AT\x41 gives ATA, then the line feed.
    QTest::newRow("LF") << QStringLiteral("LF") << false << QStringLiteral("AT\\x41") << QByteArray("ATA\n");
    // An empty field still sends its line end, like pressing Return on a terminal.
    QTest::newRow("CR LF") << QStringLiteral("CR LF") << false << QStringLiteral("") << QByteArray("\r\n");
    QTest::newRow("None") << QStringLiteral("None") << false << QStringLiteral("\\e[0m")
                          << QByteArray("\x1b[0m");
    // The chosen CR LF must have no effect here: three bytes in, three bytes out.
    QTest::newRow("hex adds no line end")
        << QStringLiteral("CR LF") << true << QStringLiteral("55aa 0D") << QByteArray("\x55\xaa\x0d");
}

void TestSendBar::sendsWithTheLineEnd()
{
    QFETCH(QString, lineEnd);
    QFETCH(bool, hex);
    QFETCH(QString, text);
    QFETCH(QByteArray, sent);
    Bar bar;
    bar.bar.lineEndList()->setCurrentText(lineEnd);
    bar.bar.hexBox()->setChecked(hex);
    bar.type(text);
    // Text and line end arrive as one offer, not as two.
    QCOMPARE(bar.outlet.offers, QList<QByteArray>{sent});
    // After a send the field is empty and keeps the focus, so the next line can be typed at once.
    QVERIFY(bar.field()->text().isEmpty());
    QVERIFY(bar.field()->hasFocus());
}

void TestSendBar::refusesBadHexInRed()
{
    Bar bar;
    bar.bar.hexBox()->setChecked(true);
    // The x is the fifth character. Nothing is sent, not even the valid 55, and the text stays for
    // correction.
    bar.type(QStringLiteral("55 ax"));
    QCOMPARE(bar.outlet.offers, QList<QByteArray>());
    QCOMPARE(bar.field()->text(), QStringLiteral("55 ax"));
    // The mark is a style sheet on the field, so a non-empty one means marked and an empty one
    // unmarked.
    QVERIFY(!bar.field()->styleSheet().isEmpty());
    QCOMPARE(bar.field()->toolTip(), QStringLiteral("\"x\" at 5 is not a hex digit."));

    // Still wrong: the tip follows the text; right again: the mark goes.
    QTest::keyClick(bar.field(), Qt::Key_Backspace);
    QCOMPARE(bar.field()->toolTip(), QStringLiteral("The byte \"a\" at 4 is not finished: a byte takes two "
                                                    "hex digits."));
    // The text is now "55 aa". The mark goes as soon as the text is valid, without a new attempt
    // to send.
    QTest::keyClicks(bar.field(), QStringLiteral("a"));
    QVERIFY(bar.field()->styleSheet().isEmpty());
    QVERIFY(bar.field()->toolTip().isEmpty());
    QTest::mouseClick(namedChild<QPushButton>(bar.bar, QStringLiteral("Send")), Qt::LeftButton);
    QCOMPARE(bar.outlet.offers, QList<QByteArray>{QByteArray("\x55\xaa")});
    // The click on Send must not leave the focus on the button.
    QVERIFY(bar.field()->hasFocus());
}

void TestSendBar::walksTheHistory()
{
    Bar bar;
    bar.type(QStringLiteral("one"));
    bar.type(QStringLiteral("two"));
    // The same line twice in a row is kept once, which is why the second Up below already reaches
    // "one".
    bar.type(QStringLiteral("two"));
    // An unsent draft. The history has to set it aside and give it back at the end of the walk.
    QTest::keyClicks(bar.field(), QStringLiteral("dra"));
    QTest::keyClick(bar.field(), Qt::Key_Up);
    QCOMPARE(bar.field()->text(), QStringLiteral("two"));
    QTest::keyClick(bar.field(), Qt::Key_Up);
    QCOMPARE(bar.field()->text(), QStringLiteral("one"));
    // Already at the oldest line: another Up stays there and does not wrap round or clear the
    // field.
    QTest::keyClick(bar.field(), Qt::Key_Up);
    QCOMPARE(bar.field()->text(), QStringLiteral("one"));
    // The first Down leads from "one" to "two", the second past the newest line and back to the
    // draft.
    QTest::keyClick(bar.field(), Qt::Key_Down);
    QTest::keyClick(bar.field(), Qt::Key_Down);
    QCOMPARE(bar.field()->text(), QStringLiteral("dra"));
    QTest::keyClick(bar.field(), Qt::Key_Up);
    QTest::keyClick(bar.field(), Qt::Key_Return);
    QCOMPARE(bar.outlet.offers.last(), QByteArray("two\r"));
    // "two" was sent again from the history, but it equals the newest line and adds no entry.
    QCOMPARE(bar.bar.history().lines(), QStringList({"one", "two"}));
}

void TestSendBar::disabledWithoutOutlet()
{
    Bar bar;
    bar.bar.setMacros(kMacros);
    bar.bar.setOutlet(nullptr);
    QVERIFY(!namedChild<QPushButton>(bar.bar, QStringLiteral("Send"))->isEnabled());
    QVERIFY(!namedChild<QToolButton>(bar.bar, QStringLiteral("Poll"))->isEnabled());
    // The field still takes keys without an outlet. Return sends nothing and leaves the text
    // there, so a line typed while disconnected is not lost.
    bar.type(QStringLiteral("lost"));
    // Called directly, since a disabled button would swallow a click before the bar could refuse
    // it.
    bar.bar.pressMacro(0);
    QCOMPARE(bar.outlet.offers, QList<QByteArray>());
    QCOMPARE(bar.field()->text(), QStringLiteral("lost"));
    bar.bar.setOutlet(&bar.outlet);
    QVERIFY(namedChild<QToolButton>(bar.bar, QStringLiteral("Poll"))->isEnabled());
}

void TestSendBar::macroButtons()
{
    Bar bar;
    QList<Macro> macros = kMacros;
    // A lone backslash is an unfinished escape, so the bar must leave this macro out and make no
    // button for it.
    macros.append({QStringLiteral("Bad"), QStringLiteral("\\"), false, 0ms});
    bar.bar.setMacros(macros);
    QCOMPARE(bar.bar.macros(), kMacros);
    auto* once = namedChild<QToolButton>(bar.bar, QStringLiteral("R&D"));
    auto* poll = namedChild<QToolButton>(bar.bar, QStringLiteral("Poll"));
    QVERIFY(once && poll);
    // In button text Qt takes a single ampersand as the mark of a shortcut letter, so it is
    // doubled to appear once. The accessible name, used for the lookup, keeps the plain form.
    QCOMPARE(once->text(), QStringLiteral("R&&D"));
    QVERIFY(!namedChild<QToolButton>(bar.bar, QStringLiteral("Bad")));

    bar.field()->setFocus();
    QTest::mouseClick(once, Qt::LeftButton);
    // A macro without a period never looks pressed; the repeating one stays checked for as long as
    // it runs.
    QVERIFY(!once->isChecked());
    QVERIFY(bar.field()->hasFocus());
    QTest::mouseClick(poll, Qt::LeftButton);
    QVERIFY(poll->isChecked());
    QCOMPARE(bar.outlet.offers, QList<QByteArray>({"rd\r", "\x55"}));
    // Ctrl+F2 acts as a press of the second macro. That one is repeating, so the key stops it.
    QTest::keyClick(bar.field(), Qt::Key_F2, Qt::ControlModifier);
    QVERIFY(!poll->isChecked());
    QTest::keyClick(bar.field(), Qt::Key_F1, Qt::ControlModifier);
    // The offers are rd, 55 and rd again. The repeat cannot add one in between, because its first
    // bytes are never read and still wait.
    QCOMPARE(bar.outlet.offers.size(), 3);

    // A repeat stops with the connection.
    QTest::mouseClick(poll, Qt::LeftButton);
    QVERIFY(poll->isChecked());
    // The button has to follow the player: losing the outlet stops the repeat, and the check mark
    // goes with it.
    bar.bar.setOutlet(nullptr);
    QVERIFY(!poll->isChecked());
}

void TestSendBar::twelveMacrosKeepTheBarNarrow()
{
    Bar shown;
    SendBar& bar = shown.bar;
    // The baseline, taken before any macro is set, so that the checks below measure what the
    // macros alone add.
    const int withoutMacros = bar.minimumSizeHint().width();
    QList<Macro> twelve;
    for (int i = 1; i <= Macro::kMaxCount; ++i)
        twelve.append({QStringLiteral("Read bank %1").arg(i), QStringLiteral("r%1\\r").arg(i), false, 0ms});
    bar.setMacros(twelve);
    auto* first = namedChild<QToolButton>(bar, twelve.first().name);
    QVERIFY(first && namedChild<QToolButton>(bar, QStringLiteral("More Macros")));
    const int oneButton = first->sizeHint().width();
    // All twelve would need far more room than the bar asks for: those that do not fit wait
    // behind "More Macros" rather than widen the window.
    QTRY_VERIFY(bar.sizeHint().width() > withoutMacros + 10 * oneButton);
    // The minimum may grow by less than two buttons, enough for the one that opens the hidden
    // macros.
    QVERIFY2(bar.minimumSizeHint().width() < withoutMacros + 2 * oneButton,
             qPrintable(QString::number(bar.minimumSizeHint().width())));
}

QTEST_MAIN(TestSendBar)
#include "tst_sendbar.moc"
