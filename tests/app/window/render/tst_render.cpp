// SPDX-License-Identifier: MIT
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "TerminalView.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"

#include <QRandomGenerator>
#include <QScrollBar>
#include <QtTest>

namespace {

// Both ends are included and each line gets an LF: lines(1, 3) gives "line1\nline2\nline3\n". When
// last is below first the result is empty.
QByteArray lines(int first, int last)
{
    QByteArray bytes;
    for (int i = first; i <= last; ++i)
        bytes += "line" + QByteArray::number(i) + "\n";
    return bytes;
}

// The rendering steps with one AppendByte per byte, as the receive path once did them.
void renderByteByByte(TForm1& form, const QByteArray& block)
{
    TerminalView& text = *form.ui->memoText;
    TerminalView& hex = *form.ui->memoHex;
    text.caretToEnd();
    hex.caretToEnd();
    text.beginUpdate();
    hex.beginUpdate();
    for (const char byte : block)
        form.AppendByte(std::uint8_t(byte));
    // Trimming waits until the whole block is appended and still falls inside
    // beginUpdate/endUpdate. Each view is cut by its own row count, so 1002 rows lose the first 2
    // while the other view may lose none.
    for (TerminalView* view : {&hex, &text}) {
        if (view->rowCount() > 1000)
            view->deleteFirstRows(view->rowCount() - 1000);
    }
    text.endUpdate();
    hex.endUpdate();
    text.caretToEnd();
    hex.caretToEnd();
}

// Any byte value, with blanks to wrap at and, about once in lineEndEvery bytes, a CR or an LF.
QByteArray randomBlock(QRandomGenerator& random, int size, int lineEndEvery)
{
    QByteArray block(size, 0);
    for (char& byte : block) {
        // One draw picks the kind of byte. With lineEndEvery 12, pick 0 gives a line end, 1, 6 and
        // 11 give a blank, and the other eight give an arbitrary byte, which may itself be a CR or
        // an LF.
        const quint32 pick = random.bounded(quint32(lineEndEvery));
        if (pick == 0)
            byte = random.bounded(2) ? '\r' : '\n';
        else if (pick % 5 == 1)
            byte = ' ';
        else
            byte = char(random.bounded(256));
    }
    return block;
}

} // namespace

// Checks what received bytes look like in the text and hex views: characters, line ends, wrapping,
// the 1000-row limit, carets and selections. Most tests push bytes through receive() and compare
// both views with literal strings; blocksRenderAsByteByByte instead compares against a second
// window fed one byte at a time. QObject has to stay the first base class, as moc requires.
class tst_render : public QObject, WindowFixture {
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around every data row, not just once per test function, so
    // each row opens and closes the window.
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    void eachByte_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("useCrLf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        QTest::newRow("NUL") << 0x00 << 0 << "^@"
                             << "00 ";
        QTest::newRow("SOH") << 0x01 << 0 << "^A"
                             << "01 ";
        QTest::newRow("tab") << 0x09 << 0 << "^I"
                             << "09 ";
        // An LF ends the row in both modes. A CR does so only while useCrLf is 0; with 1 it leaves
        // no trace in the text view, and the hex view shows "0d " without a break.
        QTest::newRow("LF") << 0x0A << 0 << "\n"
                            << "0a \n";
        QTest::newRow("LF, CR LF on") << 0x0A << 1 << "\n"
                                      << "0a \n";
        QTest::newRow("CR") << 0x0D << 0 << "\n"
                            << "0d \n";
        QTest::newRow("CR, CR LF on") << 0x0D << 1 << ""
                                      << "0d ";
        QTest::newRow("ESC") << 0x1B << 0 << "^["
                             << "1b ";
        QTest::newRow("US") << 0x1F << 0 << "^_"
                            << "1f ";
        QTest::newRow("space") << 0x20 << 0 << " "
                               << "20 ";
        QTest::newRow("A") << 0x41 << 0 << "A"
                           << "41 ";
        // DEL is kept as the character itself, unlike the bytes below 0x20, which appear in caret
        // form.
        QTest::newRow("DEL") << 0x7F << 0 << QString(QChar(0x7F)) << "7f ";
        // From 0x80 up the expected characters follow Windows-1252, so 0x80 is U+20AC and not
        // U+0080. Bytes with no character there become U+FFFD, and so do 0xA0 and 0xAD, although
        // that code page does assign them.
        QTest::newRow("euro") << 0x80 << 0 << QString(QChar(0x20AC)) << "80 ";
        QTest::newRow("unassigned") << 0x81 << 0 << QString(QChar(0xFFFD)) << "81 ";
        QTest::newRow("trade mark") << 0x99 << 0 << QString(QChar(0x2122)) << "99 ";
        QTest::newRow("no-break space") << 0xA0 << 0 << QString(QChar(0xFFFD)) << "a0 ";
        QTest::newRow("soft hyphen") << 0xAD << 0 << QString(QChar(0xFFFD)) << "ad ";
        QTest::newRow("e acute") << 0xE9 << 0 << QString(QChar(0xE9)) << "e9 ";
        QTest::newRow("y diaeresis") << 0xFF << 1 << QString(QChar(0xFF)) << "ff ";
    }

    void eachByte()
    {
        QFETCH(int, byte);
        QFETCH(int, useCrLf);
        form->useCrLf = useCrLf;
        QFETCH(QString, text);
        QFETCH(QString, hex);
        receive(QByteArray(1, char(byte)));
        // The fetched columns text and hex hide the views of the same name, hence this->.
        QCOMPARE(this->text->text(), text);
        QCOMPARE(this->hex->text(), hex);
        // One column per byte, whatever the byte.
        if (byte >= 0x80)
            QCOMPARE(this->text->text().size(), 1);
    }

    void helloLine_data()
    {
        QTest::addColumn<int>("useCrLf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<int>("textRows");
        // With the option off, CR and LF each end a row, giving "Hello" and one empty row. The
        // position after the last line end is not counted as a row, so the count is 2 and not 3.
        QTest::newRow("CR LF off") << 0 << "Hello\n\n"
                                   << "48 65 6c 6c 6f 0d \n0a \n"
                                   << 2;
        QTest::newRow("CR LF on") << 1 << "Hello\n"
                                  << "48 65 6c 6c 6f 0d 0a \n"
                                  << 1;
    }

    void helloLine()
    {
        QFETCH(int, useCrLf);
        form->useCrLf = useCrLf;
        QFETCH(QString, text);
        QFETCH(QString, hex);
        QFETCH(int, textRows);
        receive(QByteArray::fromHex("48656C6C6F0D0A"));
        QCOMPARE(this->text->text(), text);
        QCOMPARE(this->hex->text(), hex);
        QCOMPARE(this->text->rowCount(), textRows);
        // Caret positions count line ends as characters: "Hello\n\n" puts the caret at 7, and the
        // hex text at 7 * 3 + 2 = 23.
        QCOMPARE(this->text->caretPosition(), text.size());
        QCOMPARE(this->hex->caretPosition(), hex.size());
    }

    void loneCarriageReturnContinuesTheRow()
    {
        form->useCrLf = 1;
        // The CR neither breaks the row nor moves back to its start, so "cd" follows "ab" instead
        // of overwriting it.
        receive("ab\rcd");
        QCOMPARE(text->text(), QStringLiteral("abcd"));
        QCOMPARE(hex->text(), QStringLiteral("61 62 0d 63 64 "));
    }

    void echoRendersLikeReceived()
    {
        form->DisplayEcho('\r');
        form->DisplayEcho('x');
        QCOMPARE(text->text(), QStringLiteral("\nx"));
        QCOMPARE(hex->text(), QStringLiteral("0d \n78 "));
    }

    void rowLimit_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("exactly 1000 rows") << 1000 << "line1";
        QTest::newRow("1001 rows") << 1001 << "line2";
        // The whole excess goes at once: 1500 rows lose the first 500, leaving line501 on top.
        QTest::newRow("many rows in one block") << 1500 << "line501";
    }

    void rowLimit()
    {
        QFETCH(int, lineCount);
        QFETCH(QString, firstLine);
        // The last line has no line end, so it is a row of its own.
        QByteArray bytes = lines(1, lineCount - 1) + "line" + QByteArray::number(lineCount);
        receive(bytes);
        QCOMPARE(text->rowCount(), 1000);
        QCOMPARE(text->text().section('\n', 0, 0), firstLine);
        QVERIFY(text->text().endsWith("line" + QString::number(lineCount)));
    }

    void wrappedRowsAreTrimmedOneAtATime()
    {
        const int columns = columnsOf(*text);
        QVERIFY(columns > 4);
        // One logical line of three rows, then 998 short lines and an open row: 1002 rows.
        const QByteArray longLine = QByteArray(columns, 'a') + QByteArray(columns, 'b') + "cc\n";
        receive(longLine);
        // Rows are counted as wrapped on screen, so a single line end yields three here.
        QCOMPARE(text->rowCount(), 3);
        receive(lines(1, 998) + "end");
        QCOMPARE(text->rowCount(), 1000);
        // Two rows went, so the first remaining row starts inside the long line.
        QCOMPARE(text->text().section('\n', 0, 0), QStringLiteral("cc"));
    }

    void viewsKeepTheirOwnHistory()
    {
        // A stream without line ends: the hex view needs three columns a byte, so it holds less.
        const QByteArray stream(200000, 'z');
        // mid() stops at the end of the data, so the last of the 49 blocks is 3392 bytes long.
        for (int offset = 0; offset < stream.size(); offset += 4096)
            receive(stream.mid(offset, 4096));
        QCOMPARE(text->rowCount(), 1000);
        QCOMPARE(hex->rowCount(), 1000);
        // Each byte takes three hex characters and wrapping adds none to text(), so both sides are
        // numbers of bytes still held.
        QVERIFY(hex->text().size() / 3 < text->text().size());
    }

    void hiddenViewKeepsTheWidthOfTheViewOnTop()
    {
        QCOMPARE(hex->size(), text->size());
        form->resize(1000, 600);
        QCOMPARE(hex->size(), text->size());
        // About 600 hex rows at this width: nothing may be trimmed from the hidden view.
        receive(QByteArray(20000, 'z'));
        // 60000 characters fit into 1000 rows only if the view is at least 60 columns wide. A
        // hidden view left at a narrow width would wrap into more rows and lose its beginning.
        QCOMPARE(hex->text().size(), 20000 * 3);
    }

    void userCaretAndSelectionAreDiscarded()
    {
        receive("first line\nsecond line\n");
        // Both selections lie in the middle of the text, so a "Z" inserted at the user's caret or
        // over the selection would not end up last.
        text->setSelection(3, 4);
        hex->setSelection(1, 2);
        receive("Z");
        QVERIFY(text->text().endsWith("\nZ"));
        QVERIFY(hex->text().endsWith("\n5a "));
        QCOMPARE(text->selectionLength(), 0);
        QCOMPARE(hex->selectionLength(), 0);
        QCOMPARE(text->caretPosition(), text->text().size());
        QCOMPARE(hex->caretPosition(), hex->text().size());
    }

    void blocksRenderAsByteByByte_data()
    {
        QTest::addColumn<int>("useCrLf");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lineEndEvery");
        for (const int useCrLf : {0, 1}) {
            for (const int width : {180, 772, 1500}) {
                for (const int lineEndEvery : {12, 3000}) {
                    QTest::addRow("CR LF %s, %d px, a line end in %d", useCrLf ? "on" : "off", width,
                                  lineEndEvery)
                        << useCrLf << width << lineEndEvery;
                }
            }
        }
    }

    void blocksRenderAsByteByByte()
    {
        QFETCH(int, useCrLf);
        QFETCH(int, width);
        QFETCH(int, lineEndEvery);
        TForm1 reference;
        for (TForm1* each : {form.get(), &reference}) {
            each->resize(width, 442);
            each->show();
            each->useCrLf = useCrLf;
        }
        // Equal column counts are a precondition: with different ones the views would wrap
        // differently and every later comparison would be meaningless.
        QCOMPARE(columnsOf(*text), columnsOf(*reference.ui->memoText));
        QCOMPARE(columnsOf(*hex), columnsOf(*reference.ui->memoHex));
        // The seed depends only on the row's parameters, so a failure repeats with the same bytes.
        // For width 180, lineEndEvery 12 and the option off it is 5592.
        QRandomGenerator random(quint32(width * 31 + lineEndEvery + useCrLf));
        qint64 rendered = 0;
        bool trimmed = false;
        // Runs until at least 100000 bytes are rendered and both views stand at 1000 rows, so rows
        // with sparse or dense line ends all reach the limit.
        while (rendered < 100000 || !trimmed) {
            // Split anywhere: a line end, a control byte's caret form or a wrap may meet a block's end.
            const QByteArray block = randomBlock(random, 1 + int(random.bounded(4096u)), lineEndEvery);
            receive(block);
            renderByteByByte(reference, block);
            rendered += block.size();
            const std::pair<TerminalView*, TerminalView*> pairs[] = {{text, reference.ui->memoText},
                                                                     {hex, reference.ui->memoHex}};
            for (const auto& [bulk, single] : pairs) {
                QCOMPARE(bulk->text(), single->text());
                QCOMPARE(bulk->rowCount(), single->rowCount());
                QCOMPARE(bulk->caretPosition(), single->caretPosition());
                // The scroll position is compared as well, because equal text and carets could
                // still leave the two windows showing different rows.
                QCOMPARE(bulk->verticalScrollBar()->value(), single->verticalScrollBar()->value());
            }
            trimmed = text->rowCount() == 1000 && hex->rowCount() == 1000;
        }
    }

    void emptyBlockOnlyMovesTheCarets()
    {
        receive("abc\ndef");
        text->setSelection(0, 2);
        // A null pointer is valid with size 0. The text stays as it was, but the selection is
        // dropped and the caret goes to the end, as after a block with data.
        form->DisplayReceived(nullptr, 0);
        QCOMPARE(text->text(), QStringLiteral("abc\ndef"));
        QCOMPARE(text->selectionLength(), 0);
        QCOMPARE(text->caretPosition(), text->text().size());
    }
};

WINDOW_TEST_MAIN(QApplication, tst_render)
#include "tst_render.moc"
