// SPDX-License-Identifier: MIT
#include "ConsoleView.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Fed and parsed, and the view told of it, as it is once the event loop has run.
void receive(ConsoleView& view, const QByteArray& bytes)
{
    view.receive(bytes.constData(), bytes.size());
    // Called for the parsing alone; the screen it returns is not used here.
    view.screen();
    QCoreApplication::processEvents();
}

QByteArray numberedLines(int from, int to)
{
    // The range leaves out its end. Every line ends in \r\n, so the cursor is left on an empty row
    // below the last one.
    QByteArray lines;
    for (int line = from; line < to; ++line)
        lines += "line " + QByteArray::number(line) + "\r\n";
    return lines;
}

QPoint cellCentre(const ConsoleView& view, int row, int column)
{
    // Must follow the view's own layout: a margin of 2 pixels, cells as wide as a '0' and rows of
    // whole pixels. With cells 7 wide, the centre of column 6 is at 2 + 6.5 * 7 = 47.5, cut to 47.
    const QFontMetricsF metrics(view.font());
    return QPoint(int(2 + (column + 0.5) * metrics.horizontalAdvance('0')),
                  int(2 + (row + 0.5) * std::ceil(metrics.lineSpacing())));
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        // False lets the event go on to the viewport, so counting does not stop the painting.
        return false;
    }
};

} // namespace

// Drives a shown ConsoleView from both ends: bytes go in through receive(), and what the view
// would send is caught from its typed and answered signals. init() gives every test a new view, so
// rows, scroll position and font size start afresh.
class TestConsoleView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void screenFollowsTheViewsSize();
    void outputIsPainted();
    void scrolledBackStaysUntilTheEnd();
    void clearEmptiesTheScrollback();
    void sendsKeysAnswersAndPastes();
    void copyShortcutsNeverReachTheDevice();
    void selectsByDragAndWord();
    void findOffsetsRoundTrip();
    void fontSizeStaysInRange();
    void accessibleAsText();

private:
    // The view follows later changes to this variable, as sendsKeysAnswersAndPastes relies on. It
    // is declared before the view so that it outlives it.
    int useCrLf = 0;
    std::unique_ptr<ConsoleView> view;
};

void TestConsoleView::init()
{
    // QtTest runs all slots on one object, so a value set by an earlier test would still be here.
    useCrLf = 0;
    view = std::make_unique<ConsoleView>(useCrLf);
    view->resize(500, 300);
    view->show();
    // The tests need the real size and real paint events, which come only once the window is
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
}

void TestConsoleView::screenFollowsTheViewsSize()
{
    const QFontMetricsF metrics(view->font());
    const int columns = view->screen()->columns();
    const int rows = view->screen()->rows();
    // The 4 pixels are the margins of both sides; a column that does not fit whole is not counted.
    QCOMPARE(columns, int((view->viewport()->width() - 4) / metrics.horizontalAdvance('0')));
    view->resize(700, 500);
    QTRY_VERIFY(view->screen()->columns() > columns);
    QVERIFY(view->screen()->rows() > rows);
    // The device hears of the new size through its own query.
    QSignalSpy sent(view.get(), &ConsoleView::answered);
    // A position past the end is held at the last row and column, so the cursor report that
    // follows tells the screen's size.
    receive(*view, "\x1b[999;999H\x1b[6n");
    QCOMPARE(sent.size(), 1);
    const QByteArray shownRows = QByteArray::number(view->screen()->rows());
    const QByteArray shownColumns = QByteArray::number(view->screen()->columns());
    QCOMPARE(sent[0][0].toByteArray(), "\x1b[" + shownRows + ';' + shownColumns + 'R');
}

// Output alone repaints the view, paced, with nothing else asking for it.
void TestConsoleView::outputIsPainted()
{
    PaintCounter counter;
    view->viewport()->installEventFilter(&counter);
    // Lets the paints from showing the window pass, so that they are not counted as the output's.
    QTest::qWait(50);
    // More than one round, since a pacing that is not armed again after a paint would still pass
    // the first.
    for (int round = 0; round < 3; ++round) {
        counter.paints = 0;
        receive(*view, "more\r\n");
        QTRY_VERIFY(counter.paints > 0);
    }
}

void TestConsoleView::scrolledBackStaysUntilTheEnd()
{
    receive(*view, numberedLines(0, 200));
    QScrollBar* bar = view->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(view.get(), Qt::Key_PageUp, Qt::ShiftModifier);
    const int scrolled = bar->value();
    // The bar counts in rows, so a page is the number of rows on the screen.
    QCOMPARE(scrolled, bar->maximum() - view->screen()->rows());
    QVERIFY(!view->followsOutput());

    receive(*view, numberedLines(200, 210));
    // New rows raise the maximum only; the value stays, and so do the rows being read.
    QCOMPARE(bar->value(), scrolled);

    // Once the scrollback is full, rows leave its front and the view moves with its rows.
    receive(*view, numberedLines(210, ConsoleScreen::kScrollbackRows + 100));
    const int before = bar->value();
    receive(*view, numberedLines(0, 5));
    // Five new lines push five out of the front, so the same text now has a row number lower by
    // five.
    QCOMPARE(bar->value(), before - 5);

    // The wheel moves a page at most per notch.
    for (int notch = 0; notch < ConsoleScreen::kScrollbackRows && bar->value() < bar->maximum(); ++notch) {
        // Qt gives 120 for one notch and a negative value for down, so each event asks for a
        // hundred notches at once.
        QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120 * 100),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
    }
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(view->followsOutput());
    receive(*view, numberedLines(0, 5));
    QCOMPARE(bar->value(), bar->maximum());
}

void TestConsoleView::clearEmptiesTheScrollback()
{
    receive(*view, numberedLines(0, 100));
    view->clearAction()->trigger();
    QCOMPARE(view->screen()->scrollbackRows(), 0);
    QCOMPARE(view->text().trimmed(), QString());
    QCOMPARE(view->verticalScrollBar()->maximum(), 0);
}

void TestConsoleView::sendsKeysAnswersAndPastes()
{
    QStringList bytes;
    // Both signals write to one list under their own prefix, so the final compare checks the order
    // between them as well. Percent encoding makes control bytes readable: ESC shows as %1B.
    const auto note = [&bytes](const char* kind) {
        return [&bytes, kind](const QByteArray& sent) {
            bytes << kind + QString::fromLatin1(sent.toPercentEncoding());
        };
    };
    connect(view.get(), &ConsoleView::typed, this, note("typed "));
    connect(view.get(), &ConsoleView::answered, this, note("answered "));
    QTest::keyClicks(view.get(), "ls");
    QTest::keyClick(view.get(), Qt::Key_Return);
    receive(*view, "\x1b[c");
    // Set after Return was typed, which gave a lone %0D. From here the newline in a paste goes out
    // as %0D%0A.
    useCrLf = 1;
    // The paste loses its ESC and keeps the rest as plain text. Otherwise pasted text could hold
    // the sequence that ends a bracketed paste.
    view->paste("one\ntwo\x1b[201~");
    // The device turns bracketed paste on, so the next paste is wrapped in \x1b[200~ and
    // \x1b[201~.
    receive(*view, "\x1b[?2004h");
    view->paste("three");
    QCOMPARE(bytes, QStringList({"typed l", "typed s", "typed %0D", "answered %1B%5B%3F1%3B2c",
                                 "typed one%0D%0Atwo%5B201~", "typed %1B%5B200~three%1B%5B201~"}));
}

void TestConsoleView::copyShortcutsNeverReachTheDevice()
{
    receive(*view, "word");
    view->setSelection(0, 4);
    QSignalSpy sent(view.get(), &ConsoleView::typed);
    // Emptied first, so that the word found afterwards can only come from the shortcut.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("word"));
    QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    // One signal after both shortcuts: the paste sent the word and the copy sent nothing.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0][0].toByteArray(), QByteArray("word"));
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[1][0].toByteArray(), QByteArray("\x03"));
}

void TestConsoleView::selectsByDragAndWord()
{
    receive(*view, "first row here\r\nsecond row /dev/ttyUSB0 end");
    // Three pixels left of the centre is in the cell's left half, so the selection's edge falls
    // before that cell. It starts at the r of "row" and ends before the blank after "second".
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cellCentre(*view, 0, 6) - QPoint(3, 0));
    QTest::mouseMove(view->viewport(), cellCentre(*view, 1, 6) - QPoint(3, 0));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cellCentre(*view, 1, 6) - QPoint(3, 0));
    QCOMPARE(view->selectedText(), QString("row here\nsecond"));

    // Column 14 is the v of "/dev", as "second row " takes columns 0 to 10. The slashes belong to
    // the word.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cellCentre(*view, 1, 14));
    QCOMPARE(view->selectedText(), QString("/dev/ttyUSB0"));
    view->copyAction()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("/dev/ttyUSB0"));
}

void TestConsoleView::findOffsetsRoundTrip()
{
    // Before "marker" this row has 8 characters of a QString, but 10 cells, since the two Chinese
    // ones are wide, and 13 bytes. An offset counted in the wrong unit misses the word.
    receive(*view, numberedLines(0, 60) + "caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 marker");
    const QString text = view->text();
    const int at = int(text.indexOf("marker"));
    QVERIFY(at > 0);
    view->setSelection(at, 6);
    QCOMPARE(view->selectedText(), QString("marker"));
    QCOMPARE(view->selectionStart(), at);
    QCOMPARE(view->selectionLength(), 6);

    const int early = int(text.indexOf("line 3\n"));
    view->setSelection(early, 6);
    QCOMPARE(view->selectedText(), QString("line 3"));
    const int top = view->verticalScrollBar()->value();
    QVERIFY(top <= 3 && top + view->screen()->rows() > 3);
}

void TestConsoleView::fontSizeStaysInRange()
{
    QCOMPARE(view->fontPixelSize(), 11);
    QSignalSpy changed(view.get(), &ConsoleView::fontPixelSizeChanged);
    const int columns = view->screen()->columns();
    view->largerTextAction()->trigger();
    QCOMPARE(view->fontPixelSize(), 12);
    QVERIFY(view->screen()->columns() < columns);
    view->setFontPixelSize(100);
    QCOMPARE(view->fontPixelSize(), ConsoleView::kLargestFontPixelSize);
    QVERIFY(!view->largerTextAction()->isEnabled());
    view->setFontPixelSize(1);
    QCOMPARE(view->fontPixelSize(), ConsoleView::kSmallestFontPixelSize);
    QVERIFY(!view->smallerTextAction()->isEnabled());
    // One signal for each change: to 12, to the largest size and to the smallest.
    QCOMPARE(changed.size(), 3);

    QSignalSpy backspace(view.get(), &ConsoleView::backspaceSendsChanged);
    QSignalSpy sent(view.get(), &ConsoleView::typed);
    view->backspaceAction()->trigger();
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QCOMPARE(backspace.size(), 1);
    QCOMPARE(sent[0][0].toByteArray(), QByteArray("\b"));
}

void TestConsoleView::accessibleAsText()
{
    receive(*view, numberedLines(0, 30) + "prompt> \x1b[1D");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QString("Console"));
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    const QString all = accessible->text(QAccessible::Value);
    QVERIFY(all.startsWith("line 0\nline 1\n"));
    // No row ends in blanks.
    QVERIFY(!all.contains(" \n"));
    // The cursor stands on the blank after the prompt, which the text leaves out with the others.
    QCOMPARE(text->cursorPosition(), int(all.indexOf("prompt>") + 7));
    // Read-only: the caret is the device's cursor, and a reader cannot move it.
    QVERIFY(accessible->state().readOnly);
    QVERIFY(!accessible->state().editable);
    text->setCursorPosition(0);
    QCOMPARE(text->cursorPosition(), int(all.indexOf("prompt>") + 7));
}

QTEST_MAIN(TestConsoleView)
#include "tst_consoleview.moc"
