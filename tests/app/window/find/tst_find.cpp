// SPDX-License-Identifier: MIT
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "TerminalView.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// Runs the find field against text fed into a window by the fixture, and judges each search by
// what is selected in the view, by the field's no-match mark and by the Hold button. The tab on
// top decides which view is searched: a query is text for the one and hex digits for the other.
// Each test starts with a new window and empty views, so the offsets it expects count from its own
// input.
class FindTest : public QObject, WindowFixture {
    Q_OBJECT

    void showHex(bool on)
    {
        // Must come before find, since the search goes to the view on top.
        form->ui->tabPagerClient->setCurrentWidget(on ? form->ui->tabPagerHex : form->ui->tabPagerText);
    }
    QString selected(const TerminalView& view) const
    {
        // Cut from the view's own text, so line breaks inside a match are included. With no
        // selection the length is 0 and the result is empty.
        return view.text().mid(view.selectionStart(), view.selectionLength());
    }
    // A property that was never set reads as an invalid variant, which toBool turns into false.
    bool showsNoMatch() const { return form->ui->editFind->property("noMatch").toBool(); }
    void find(const QString& query, bool next = true)
    {
        form->ui->editFind->setText(query);
        (next ? form->ui->buttonFindNext : form->ui->buttonFindPrevious)->click();
    }

private slots:
    void init()
    {
        openWindow();
        // Key presses and focus need an active window, so no test starts before it is one.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { closeWindow(); }

    void textAcrossAWrappedRow()
    {
        const int columns = columnsOf(*text);
        // One logical line without blanks; the word starts on the first row and ends on the second.
        QByteArray line(2 * columns, '-');
        // Two letters fit on the first row and four go to the second. With 80 columns the word
        // covers positions 78 to 83.
        line.replace(columns - 2, 6, "NEEDLE");
        receive("first\n" + line + "\nlast");
        // One row each for "first" and "last", and two for the long line.
        QCOMPARE(text->rowCount(), 4);
        // The query is in lower case and the word in capitals, so this also shows that text is
        // matched without regard to case.
        find(QStringLiteral("needle"));
        QCOMPARE(selected(*text), QStringLiteral("NEEDLE"));
        // "first\n" takes six characters. The wrap itself adds none to the text, so the offset is
        // simply 6 plus the position in the line.
        QCOMPARE(text->selectionStart(), 6 + columns - 2);
        QVERIFY(!showsNoMatch());
    }

    void hexAcrossALineBreak()
    {
        receive("Hello\r\nthere");
        showHex(true);
        find(QStringLiteral("0d 0a 74"));
        // The hex view breaks its line after 0d and after 0a, so the selection holds breaks the
        // query does not have. It ends at the last digit, without the blank after 74.
        QCOMPARE(selected(*hex), QStringLiteral("0d \n0a \n74"));
        // The text view is not searched while the hex view is on top.
        QCOMPARE(text->selectionLength(), 0);
    }

    void hexAcrossAWrappedRow()
    {
        // More entries than a row holds, so the match must run over a row's end.
        const int count = columnsOf(*hex) / 3 + 2;
        QByteArray bytes;
        for (int i = 0; i < 2 * count; ++i)
            bytes += char(i);
        receive(bytes);
        QVERIFY(hex->rowCount() >= 2);
        showHex(true);
        find(QString::fromLatin1(bytes.mid(1, count).toHex()));
        QCOMPARE(selected(*hex), QString::fromLatin1(bytes.mid(1, count).toHex(' ')));
    }

    void nextAndPreviousGoRound()
    {
        receive("one x two x three x\n");
        const QString all = text->text();
        // The matches lie at 4, 10 and 18. Three searches reach the last one, the fourth goes
        // round to 4, and a step back from there goes round to 18.
        find(QStringLiteral("x"));
        QCOMPARE(text->selectionStart(), all.indexOf('x'));
        find(QStringLiteral("x"));
        find(QStringLiteral("x"));
        QCOMPARE(text->selectionStart(), all.lastIndexOf('x'));
        find(QStringLiteral("x"));
        QCOMPARE(text->selectionStart(), all.indexOf('x'));
        find(QStringLiteral("x"), false);
        QCOMPARE(text->selectionStart(), all.lastIndexOf('x'));
    }

    void noMatchShowsInTheField_data()
    {
        QTest::addColumn<bool>("hexOnTop");
        QTest::addColumn<QString>("query");
        // The rows differ in why nothing is found: "00ff" is valid hex that does not occur in the
        // data, while "0g" cannot be read as bytes at all.
        QTest::newRow("text") << false << "absent";
        QTest::newRow("hex bytes") << true << "00ff";
        QTest::newRow("not hex") << true << "0g";
    }

    void noMatchShowsInTheField()
    {
        QFETCH(bool, hexOnTop);
        QFETCH(QString, query);
        receive("present\n");
        showHex(hexOnTop);
        find(query);
        QVERIFY(showsNoMatch());
        // No box, no hold, and the views end as they were.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // A successful find presses Hold, so a failed one must leave it up, or the views would
        // stop for nothing.
        QVERIFY(!form->ui->buttonHold->isChecked());
        QCOMPARE(text->selectionLength(), 0);
        // Typing again takes the look back.
        QTest::keyClick(form->ui->editFind, Qt::Key_Backspace);
        QVERIFY(!showsNoMatch());
        // 70 72 are the bytes of "pr", the start of the received word, so each view now has a
        // match.
        find(hexOnTop ? QStringLiteral("70 72") : QStringLiteral("present"));
        QVERIFY(!showsNoMatch());
    }

    void matchStaysWhileDataFlows()
    {
        for (int i = 0; i < 300; ++i)
            receive("row " + QByteArray::number(i) + "\n");
        find(QStringLiteral("row 150"));
        // The find itself pressed Hold. This keeps the match in place, as the 3000 rows that
        // follow wait instead of scrolling the view or pushing old rows out.
        QVERIFY(form->ui->buttonHold->isChecked());
        const int start = text->selectionStart();
        const int top = text->verticalScrollBar()->value();
        for (int i = 0; i < 3000; ++i)
            receive("flood " + QByteArray::number(i) + "\n");
        QCOMPARE(selected(*text), QStringLiteral("row 150"));
        QCOMPARE(text->selectionStart(), start);
        QCOMPARE(text->verticalScrollBar()->value(), top);
    }

    void functionKeysFindFromAView()
    {
        receive("ab ab\n");
        form->ui->editFind->setText(QStringLiteral("ab"));
        // The keys go to the view, not the field, so this shows that F3 searches for the field's
        // text from there as well.
        text->setFocus();
        QTest::keyClick(text, Qt::Key_F3);
        QCOMPARE(text->selectionStart(), 0);
        QTest::keyClick(text, Qt::Key_F3);
        QCOMPARE(text->selectionStart(), 3);
        QTest::keyClick(text, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(text->selectionStart(), 0);
        // Ctrl+F stays a character for the device, and finds nothing.
        QList<int> typed;
        // Takes the window's own handlers off the signal, so the key reaches only the list below.
        disconnect(text, &TerminalView::keyPress, form.get(), nullptr);
        connect(text, &TerminalView::keyPress, this, [&](QChar key) { typed << key.unicode(); });
        QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
        // Ctrl with a letter gives the letter's place in the alphabet, and F is the sixth.
        QCOMPARE(typed, QList<int>{0x06});
        QCOMPARE(text->selectionStart(), 0);
        // Enter in the field finds the next match.
        form->ui->editFind->setFocus();
        QTest::keyClick(form->ui->editFind, Qt::Key_Return);
        // Shift+F3 had gone back to 0, so the next match after it is the one at 3.
        QCOMPARE(text->selectionStart(), 3);
    }
};

WINDOW_TEST_MAIN(QApplication, FindTest)
#include "tst_find.moc"
