// SPDX-License-Identifier: MIT
#include "TerminalView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>
#include <memory>

// Drives a TerminalView through its public calls and through real key, mouse and paint events, and
// compares text, caret, selection, row count and painted pixels with expected values. Wrapping is
// checked against a small reference wrapper that starts from scratch, so the expected rows come
// from code independent of the view. QtTest calls init before each test function or data row and
// cleanup after it, so each starts with a fresh view exactly kColumns wide. The macro lets a
// TextStyle stand in a data column, which is stored as a QVariant.
Q_DECLARE_METATYPE(TextStyle)

namespace {

// The width that the expected values in the data tables are worked out for. Changing it means
// working out those row counts, caret positions and remaining texts again.
constexpr int kColumns = 10;

// Rows of a text as the view must lay them out, wrapped from scratch: greedy, at the last blank
// that fits, else at the width. A row that ends a line carries its line break.
QStringList referenceRows(const QString& text, int columns)
{
    // Joined together the rows give the text back unchanged, since blanks and breaks stay in the
    // row they end. There is at least one row, even for an empty text, because split then returns
    // one empty string; the callers' front() and back() rely on that.
    QStringList rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int l = 0; l < lines.size(); ++l) {
        const QString& line = lines[l];
        int start = 0;
        // The line break is not counted against the width, so a line of exactly 10 characters
        // stays on one row together with its break.
        while (line.size() - start > columns) {
            int next = start + columns;
            // The search runs backwards from the last cell of the row, so a blank in the cell just
            // after it does not count: "abcdefghij klm" is cut after "j" and the next row starts
            // with the blank.
            const int blank = line.lastIndexOf(QLatin1Char(' '), start + columns - 1);
            // A blank in the first cell is no place to wrap, as it would leave a row holding that
            // blank alone; such a row is cut at the width. The same test covers a blank found in
            // an earlier row and the -1 for none. With "aaaa bbbb cccc" the blank at 9 gives next
            // = 10, so the blank stays on the first row.
            if (blank > start)
                next = blank + 1;
            rows << line.mid(start, next - start);
            start = next;
        }
        // What is left here is empty only for an empty line, because the loop stops with at least
        // one character remaining.
        rows << line.mid(start) + (l + 1 < lines.size() ? QStringLiteral("\n") : QString());
    }
    return rows;
}

int referenceRowCount(const QString& text, int columns)
{
    // An empty last row is not counted: it is the place after a final break, or the whole of an
    // empty text. So "" has 0 rows, "Hello\n" has 1 and "a\n\n" has 2.
    const QStringList rows = referenceRows(text, columns);
    return rows.back().isEmpty() ? int(rows.size()) - 1 : int(rows.size());
}

QString referenceDeleteFirstRow(const QString& text, int columns)
{
    // Cutting whole rows off the front does not move the later wraps, since greedy wrapping looks
    // only forward from the start of a row. On an empty text the first row is empty and the result
    // stays empty.
    return text.mid(referenceRows(text, columns).front().size());
}

// The view as rendering fills it: one insertion per character, a new line for each line end.
void appendLikeRendering(TerminalView& view, const QString& text)
{
    // The caret must be at the end before the first character: insertAtCaret works at the caret,
    // while newLine adds its break at the end of the text. Callers therefore clear the view or
    // call caretToEnd first.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            view.newLine();
        else
            view.insertAtCaret(QString(c));
    }
}

QString randomText(QRandomGenerator& random, int length)
{
    // Blanks are 5 of the 14 entries and the break is 1, so most lines hold several blanks and
    // many grow past the width. That mixes wraps at a blank, wraps at the width and empty lines.
    static const QString alphabet = QStringLiteral("abcdefgh     \n");
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet[random.bounded(int(alphabet.size()))];
    return text;
}

int columnsOf(const TerminalView& view)
{
    // The cast drops a partly visible column, so a viewport 10.5 advances wide counts as 10
    // columns.
    return int(view.viewport()->width() / QFontMetricsF(view.font()).horizontalAdvance(QLatin1Char('0')));
}

void sendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // The event goes straight to the widget, so the shortcut handling that comes before normal key
    // delivery is skipped, and the test decides which text the platform is said to have sent. Only
    // the press is sent, no release.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
}

} // namespace

// Each private slot is run as a test, except init, cleanup and the slots ending in _data, which
// fill the table for the test of the same name. The view is shared by all of them through one
// member, replaced for each run, so no text, caret or connection to it carries over.
class TestTerminalView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowCount_data();
    void rowCount();
    void wrapsGreedily_data();
    void wrapsGreedily();
    void appendingMatchesWrappingWhole();
    void deleteFirstRowsMatchesSingleDeletions();
    void deleteFirstRowsLeavesCaretAtStart();
    void resizeRewraps();
    void hiddenViewWrapsAtItsGivenWidth();
    void randomEditsKeepTextAndRows();
    void insertReplacesSelection_data();
    void insertReplacesSelection();
    void newLine_data();
    void newLine();
    void caretToEndScrollsToEnd();
    void clearEmpties();
    void updatesRepaintOnceAtOutermostEnd();
    void scrollBarRepaintsAtTheViewsPace();
    void trimmingKeepsWhatTheUserSees_data();
    void trimmingKeepsWhatTheUserSees();

    void keyEmitsCodeUnits_data();
    void keyEmitsCodeUnits();
    void typedKeysLeaveTheText_data();
    void typedKeysLeaveTheText();
    void windowShortcutsDoNotStealTypedKeys();
    void navigation_data();
    void navigation();
    void mouseSelects();
    void paintsSelectionInItsCells();
    void paintsEachRunInItsStyle_data();
    void paintsEachRunInItsStyle();
    void stylesAreKeptApartFromTheText();

    void copy();
    void copyWithoutSelectionLeavesClipboard();
    void pasteReplacesSelection();
    void accessibleText();

private:
    void setText(const QString& text);

    std::unique_ptr<TerminalView> view;
};

// Sizes the view from its own font, so the tests do not depend on which font the machine has. A
// failed comparison here keeps the test function from running with a wrong width.
void TestTerminalView::init()
{
    view = std::make_unique<TerminalView>();
    view->resize(300, 200);
    view->show();
    const qreal advance = QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char('0'));
    // Whatever the view keeps for itself outside the viewport, measured after show so that its
    // layout is done. It is added back below, because resize sets the outer size.
    const int frame = view->width() - view->viewport()->width();
    // The half column to spare keeps rounding from tipping the count to 9 or 11. With an advance
    // of 7.8 the viewport gets 82 pixels, and 82 / 7.8 is 10.5, so 10 columns.
    view->resize(frame + qCeil((kColumns + 0.5) * advance), 200);
    QCOMPARE(columnsOf(*view), kColumns);
}

void TestTerminalView::cleanup()
{
    // Destroying the view also ends the connections to lambdas that refer to a test function's
    // local variables.
    view.reset();
}

void TestTerminalView::setText(const QString& text)
{
    // The whole text goes in as one insertion, unlike appendLikeRendering, and the caret ends up
    // behind it. Tests that need another caret position set it afterwards.
    view->clear();
    view->insertAtCaret(text);
}

void TestTerminalView::rowCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("line break only") << "\n" << 1;
    QTest::newRow("line then break") << "Hello\n" << 1;
    QTest::newRow("two breaks") << "a\n\n" << 2;
    QTest::newRow("no break") << "Hello" << 1;
    QTest::newRow("exactly the width") << "0123456789" << 1;
    QTest::newRow("one past the width") << "0123456789a" << 2;
    QTest::newRow("three full rows") << QString(30, QLatin1Char('x')) << 3;
    QTest::newRow("three full rows and one") << QString(31, QLatin1Char('x')) << 4;
    QTest::newRow("wrapped then break") << QString(15, QLatin1Char('x')) + "\n" << 2;
    QTest::newRow("wrapped at blanks") << "aaaa bbbb cccc" << 2;
    // The blanks stand at 2, 5, 8, 11 and so on. The last one within 10 cells is at 8, so the rows
    // are "41 42 43 ", "44 45 46 " and "47 48 ", with 9, 9 and 6 characters.
    QTest::newRow("hex entries") << "41 42 43 44 45 46 47 48 " << 3;
}

void TestTerminalView::rowCount()
{
    QFETCH(QString, text);
    QFETCH(int, rows);
    setText(text);
    QCOMPARE(view->rowCount(), rows);
    QCOMPARE(view->text(), text);
}

void TestTerminalView::wrapsGreedily_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("afterFirstRow");
    QTest::newRow("last blank that fits") << "aaaa bbbb cccc"
                                          << "cccc";
    QTest::newRow("earlier blank") << "aaa bbb ccc ddd"
                                   << "ccc ddd";
    QTest::newRow("no blank: at the width") << "abcdefghijklmno"
                                            << "klmno";
    QTest::newRow("leading blank only") << " abcdefghijklm"
                                        << "jklm";
    QTest::newRow("blank just past the width") << "abcdefghij klm"
                                               << " klm";
    QTest::newRow("whole line with its break") << "ab\ncdefghijklmnop"
                                               << "cdefghijklmnop";
    QTest::newRow("last line without break") << "abc"
                                             << "";
}

void TestTerminalView::wrapsGreedily()
{
    QFETCH(QString, text);
    QFETCH(QString, afterFirstRow);
    setText(text);
    // The view does not tell where a row ends, so the test removes the first row and looks at what
    // remains. For "aaa bbb ccc ddd" the last blank that fits is at 7, which leaves "ccc ddd".
    view->deleteFirstRows(1);
    QCOMPARE(view->text(), afterFirstRow);
}

void TestTerminalView::appendingMatchesWrappingWhole()
{
    // The fixed seed makes each run use the same texts, so a failure can be repeated. Here the
    // view wraps again after every single character, and must end with as many rows as wrapping
    // the finished text once.
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        const QString text = randomText(random, random.bounded(120));
        view->clear();
        appendLikeRendering(*view, text);
        QCOMPARE(view->text(), text);
        QCOMPARE(view->rowCount(), referenceRowCount(text, kColumns));
    }
}

void TestTerminalView::deleteFirstRowsMatchesSingleDeletions()
{
    QRandomGenerator random(11);
    for (int round = 0; round < 100; ++round) {
        const QString text = randomText(random, random.bounded(150));
        const int rows = referenceRowCount(text, kColumns);
        QString expected = text;
        // Runs from deleting nothing to asking for one row more than there is, which must leave an
        // empty text. The view is filled anew for each k, so every count is tried as one call,
        // while expected loses one more row per pass.
        for (int k = 0; k <= rows + 1; ++k) {
            view->clear();
            appendLikeRendering(*view, text);
            view->deleteFirstRows(k);
            QCOMPARE(view->text(), expected);
            QCOMPARE(view->rowCount(), referenceRowCount(expected, kColumns));
            expected = referenceDeleteFirstRow(expected, kColumns);
        }
    }
}

void TestTerminalView::deleteFirstRowsLeavesCaretAtStart()
{
    setText("one\ntwo\nthree");
    // The selection lies inside "three", which survives the deletion, with the caret at 12. Even
    // so the caret goes to 0 and the selection is dropped, rather than both moving up by the 4
    // deleted characters.
    view->setSelection(9, 3);
    view->deleteFirstRows(1);
    QCOMPARE(view->text(), QStringLiteral("two\nthree"));
    QCOMPARE(view->caretPosition(), 0);
    QCOMPARE(view->selectionLength(), 0);
}

void TestTerminalView::resizeRewraps()
{
    const QString text = QStringLiteral("aaa bbb ccc ddd eee\nfffffffffffffffffff");
    setText(text);
    QCOMPARE(view->rowCount(), referenceRowCount(text, kColumns));
    view->resize(view->width() / 2, view->height());
    // The count is read back after the resize, because half the outer width does not give exactly
    // half the columns once the frame is taken off. The check below makes sure that the width
    // really changed the wrapping.
    const int columns = columnsOf(*view);
    QVERIFY(columns < kColumns);
    QCOMPARE(view->rowCount(), referenceRowCount(text, columns));
    view->deleteFirstRows(1);
    QCOMPARE(view->text(), referenceDeleteFirstRow(text, columns));
}

void TestTerminalView::hiddenViewWrapsAtItsGivenWidth()
{
    // The page not on top gets no resize event until shown; its rows still count at its width.
    TerminalView hidden;
    // Takes the size of the shown view, so both have room for kColumns. The text then needs 4
    // rows, as in "aaa bbb ", "ccc ddd ", "eee fff ", "ggg".
    hidden.resize(view->size());
    const QString text = QStringLiteral("aaa bbb ccc ddd eee fff ggg");
    hidden.caretToEnd();
    hidden.beginUpdate();
    appendLikeRendering(hidden, text);
    hidden.endUpdate();
    QCOMPARE(hidden.rowCount(), referenceRowCount(text, kColumns));

    // Resized again while still hidden: the rows count at the new width.
    const qreal advance = QFontMetricsF(hidden.font()).horizontalAdvance(QLatin1Char('0'));
    // Measured on the shown view, as the hidden one has not been laid out for its new size yet. At
    // 20 columns the same text takes 2 rows instead of 4, so rows counted at the old width would
    // be noticed.
    const int frame = view->width() - view->viewport()->width();
    hidden.resize(frame + qCeil((2 * kColumns + 0.5) * advance), view->height());
    hidden.clear();
    hidden.caretToEnd();
    hidden.beginUpdate();
    appendLikeRendering(hidden, text);
    hidden.endUpdate();
    QCOMPARE(hidden.rowCount(), referenceRowCount(text, 2 * kColumns));
}

void TestTerminalView::randomEditsKeepTextAndRows()
{
    // One view and one model string go through all 2000 steps without being cleared, so faults
    // that need a certain history can show. After each step both must agree on the text and on the
    // number of rows.
    QRandomGenerator random(23);
    QString model;
    for (int step = 0; step < 2000; ++step) {
        const int length = int(model.size());
        switch (random.bounded(5)) {
        case 0: {
            const QString inserted = randomText(random, random.bounded(25));
            // The upper limit of bounded is not included, hence the + 1: start may be the end of
            // the text, and a selection may reach it. On an empty text both draws give 0.
            const int start = random.bounded(length + 1);
            const int selected = random.bounded(length - start + 1);
            view->setSelection(start, selected);
            view->insertAtCaret(inserted);
            model.replace(start, selected, inserted);
            QCOMPARE(view->caretPosition(), start + int(inserted.size()));
            break;
        }
        case 1: {
            const int rows = random.bounded(4);
            view->deleteFirstRows(rows);
            for (int k = 0; k < rows; ++k)
                model = referenceDeleteFirstRow(model, kColumns);
            break;
        }
        case 2: {
            const int start = random.bounded(length + 1);
            view->setSelection(start, random.bounded(2));
            // Read back instead of remembered, since one character cannot be selected at the end
            // of the text and the view then holds a selection of 0.
            const int selected = view->selectionLength();
            sendKey(view.get(), Qt::Key_Delete, Qt::NoModifier, QString());
            // With nothing selected, Delete takes the one character after the caret, hence the
            // minimum of 1. At the end of the text there is none, and QString::remove leaves the
            // model alone as well.
            model.remove(start, std::max(selected, 1));
            break;
        }
        // Drawn for 3 and 4, so two steps in five append and the text tends to grow in spite of
        // the deletions.
        default: {
            const QString appended = randomText(random, random.bounded(40));
            // The steps before may have left the caret anywhere, and characters would go in there
            // instead of at the end.
            view->caretToEnd();
            appendLikeRendering(*view, appended);
            model += appended;
            break;
        }
        }
        QCOMPARE(view->text(), model);
        QCOMPARE(view->rowCount(), referenceRowCount(model, kColumns));
    }
}

void TestTerminalView::insertReplacesSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caret");
    QTest::newRow("word") << "Hello world" << 6 << 5 << "there"
                          << "Hello there" << 11;
    QTest::newRow("empty text deletes") << "abc" << 1 << 1 << ""
                                        << "ac" << 1;
    QTest::newRow("across a line break") << "ab\ncd" << 1 << 3 << "X"
                                         << "aXd" << 2;
    // A negative length selects towards the start: from 3 by -2 covers "bc", leaving the caret at
    // 1. Replacing it gives "aXd" with the caret behind the X, at 2.
    QTest::newRow("backwards selection") << "abcd" << 3 << -2 << "X"
                                         << "aXd" << 2;
    QTest::newRow("lines at the end") << "abc" << 3 << 0 << "1\n2"
                                      << "abc1\n2" << 6;
    QTest::newRow("break in the middle") << "abc" << 1 << 0 << "\n"
                                         << "a\nbc" << 2;
    // A start past the end is brought back to 3, the end of "abc", where nothing is left to
    // select, so the insertion simply appends.
    QTest::newRow("out of range") << "abc" << 7 << 5 << "X"
                                  << "abcX" << 4;
}

void TestTerminalView::insertReplacesSelection()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, inserted);
    QFETCH(QString, result);
    QFETCH(int, caret);
    setText(text);
    view->setSelection(start, length);
    view->insertAtCaret(inserted);
    QCOMPARE(view->text(), result);
    QCOMPARE(view->caretPosition(), caret);
    QCOMPARE(view->selectionLength(), 0);
    QCOMPARE(view->rowCount(), referenceRowCount(result, kColumns));
}

void TestTerminalView::newLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("ends a row") << "a" << 1;
    QTest::newRow("after a break") << "a\n" << 2;
    // The 12 characters fill one row and 2 cells of another. The break ends that second row and
    // adds none, so the count stays 2.
    QTest::newRow("after a wrapped line") << QString(12, QLatin1Char('x')) << 2;
}

void TestTerminalView::newLine()
{
    QFETCH(QString, text);
    QFETCH(int, rows);
    setText(text);
    // Puts a selection at the front to show that newLine neither replaces it nor breaks the line
    // there: the break goes to the end, and the caret follows it.
    view->setSelection(0, 1);
    view->newLine();
    QCOMPARE(view->text(), text + "\n");
    QCOMPARE(view->rowCount(), rows);
    QCOMPARE(view->caretPosition(), int(text.size()) + 1);
    QCOMPARE(view->selectionLength(), 0);
}

void TestTerminalView::caretToEndScrollsToEnd()
{
    for (int i = 0; i < 100; ++i) {
        view->insertAtCaret(QStringLiteral("line"));
        view->newLine();
    }
    // Selecting near the top has to scroll back there. Without that the bar would already be at
    // its end, and the check on caretToEnd would prove nothing.
    view->setSelection(2, 3);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    view->caretToEnd();
    QCOMPARE(view->caretPosition(), int(view->text().size()));
    QCOMPARE(view->selectionLength(), 0);
    QVERIFY(view->verticalScrollBar()->maximum() > 0);
    QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
}

void TestTerminalView::clearEmpties()
{
    setText("abc\ndef");
    view->setSelection(1, 2);
    view->clear();
    QCOMPARE(view->text(), QString());
    QCOMPARE(view->rowCount(), 0);
    QCOMPARE(view->caretPosition(), 0);
    QCOMPARE(view->selectionLength(), 0);
}

// Counts the paint events of the object it is installed on. It is a local of the tests and goes
// before the view does; Qt drops a destroyed filter by itself.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The base class returns false, so the event still reaches the widget and painting goes on
        // as usual.
        return QObject::eventFilter(watched, event);
    }
};

void TestTerminalView::updatesRepaintOnceAtOutermostEnd()
{
    // Until the window is exposed no paint arrives, and the first one belongs to the exposure, so
    // counting starts afterwards.
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    PaintCounter counter;
    view->viewport()->installEventFilter(&counter);
    view->beginUpdate();
    // Two levels are open from here. The inner endUpdate must not repaint, and the outer one must
    // bring the 500 insertions, the break and the deletion to the screen in a single paint.
    view->beginUpdate();
    for (int i = 0; i < 500; ++i)
        view->insertAtCaret(QStringLiteral("x"));
    view->newLine();
    view->deleteFirstRows(3);
    view->caretToEnd();
    view->endUpdate();
    // Longer than the repaint pacing, so a paint asked for too early would have come.
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);
    view->endUpdate();
    QTRY_COMPARE(counter.paints, 1);
    // The check above passes as soon as the first paint comes, so this waits for a second one that
    // should not follow.
    QTest::qWait(50);
    QCOMPARE(counter.paints, 1);
    QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
}

void TestTerminalView::scrollBarRepaintsAtTheViewsPace()
{
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    PaintCounter viewPaints;
    PaintCounter barPaints;
    view->viewport()->installEventFilter(&viewPaints);
    view->verticalScrollBar()->installEventFilter(&barPaints);
    // A flood: every rendering call adds a row, so the bar's range changes each time.
    QElapsedTimer flood;
    flood.start();
    int calls = 0;
    while (flood.elapsed() < 200) {
        view->beginUpdate();
        view->insertAtCaret(QStringLiteral("x"));
        view->newLine();
        view->endUpdate();
        // Gives pending paints a chance after each call. Without it they would pile up until the
        // flood is over, and the two counts would say nothing about pace.
        QCoreApplication::processEvents();
        ++calls;
    }
    QTest::qWait(50);
    QVERIFY(viewPaints.paints > 0);
    // The one extra paint allows for the bar being painted once more than the view at either end
    // of the flood. The count of calls only serves the message, to show how far painting was held
    // back.
    QVERIFY2(barPaints.paints <= viewPaints.paints + 1,
             qPrintable(QStringLiteral("%1 bar paints for %2 view paints in %3 calls")
                            .arg(barPaints.paints)
                            .arg(viewPaints.paints)
                            .arg(calls)));
    // The bar counts in rows. The text ends with a break, and rowCount leaves out the empty row
    // behind it where the caret stands, hence the + 1. With 300 rows and a page of 12 the maximum
    // is 289.
    QCOMPARE(view->verticalScrollBar()->maximum(),
             view->rowCount() + 1 - view->verticalScrollBar()->pageStep());
}

void TestTerminalView::trimmingKeepsWhatTheUserSees_data()
{
    QTest::addColumn<bool>("showingEnd");
    QTest::newRow("showing the end") << true;
    QTest::newRow("scrolled back") << false;
}

void TestTerminalView::trimmingKeepsWhatTheUserSees()
{
    QFETCH(bool, showingEnd);
    for (int i = 0; i < 200; ++i) {
        view->insertAtCaret(QString::number(i));
        view->newLine();
    }
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(showingEnd ? bar->maximum() : 120);
    const int before = bar->value();
    // Made after the bar was placed, so it records only the moves caused by the update below.
    // Going from 120 to 90 may be told once; a stop on the way would be a second signal.
    QSignalSpy moves(bar, &QScrollBar::valueChanged);
    view->beginUpdate();
    view->insertAtCaret(QStringLiteral("more"));
    view->newLine();
    view->deleteFirstRows(30);
    view->endUpdate();
    // Showing the end: still the end, without a detour. Scrolled back: the same rows stay in view.
    QCOMPARE(bar->value(), showingEnd ? bar->maximum() : before - 30);
    QVERIFY(moves.count() <= 1);
}

void TestTerminalView::keyEmitsCodeUnits_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("platformText");
    QTest::addColumn<QString>("emitted");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("letter") << int(Qt::Key_A) << none << "a"
                            << "a";
    QTest::newRow("shifted letter") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "A"
                                    << "A";
    QTest::newRow("euro") << int(Qt::Key_unknown) << none << QString(QChar(0x20AC))
                          << QString(QChar(0x20AC));
    // A character outside the basic plane is two code units, so the signal comes twice, and the
    // test joins the units again.
    QTest::newRow("surrogate pair") << int(Qt::Key_unknown) << none << QString::fromUtf8("\xF0\x9F\x98\x80")
                                    << QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("enter") << int(Qt::Key_Return) << none << "\r"
                           << "\r";
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << ""
                                  << "\r";
    QTest::newRow("tab") << int(Qt::Key_Tab) << none << "\t"
                         << "\t";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << "\b"
                               << "\b";
    QTest::newRow("escape") << int(Qt::Key_Escape) << none << "\x1b"
                            << "\x1b";
    // Platforms differ in the text they send with Ctrl: the control character, the plain letter or
    // nothing. The result must be the same for all three, namely the low five bits of the key: C
    // is 0x43 and gives 0x03, V is 0x56 and gives 0x16. Shift changes nothing.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    QTest::newRow("ctrl+c with control text") << int(Qt::Key_C) << ctrl << "\x03"
                                              << "\x03";
    QTest::newRow("ctrl+c without text") << int(Qt::Key_C) << ctrl << ""
                                         << "\x03";
    QTest::newRow("ctrl+c with letter text") << int(Qt::Key_C) << ctrl << "c"
                                             << "\x03";
    QTest::newRow("ctrl+v without text") << int(Qt::Key_V) << ctrl << ""
                                         << "\x16";
    QTest::newRow("ctrl+shift+v") << int(Qt::Key_V) << (ctrl | Qt::ShiftModifier) << ""
                                  << "\x16";
    QTest::newRow("ctrl+[") << int(Qt::Key_BracketLeft) << ctrl << ""
                            << "\x1b";
    QTest::newRow("function key") << int(Qt::Key_F1) << none << ""
                                  << "";
    QTest::newRow("alt+letter") << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::AltModifier) << "x"
                                << "";
    // Delete belongs to the view's own editing keys, so it emits nothing although the platform
    // supplies a character for it.
    QTest::newRow("delete with platform text") << int(Qt::Key_Delete) << none << "\x7f"
                                               << "";
}

void TestTerminalView::keyEmitsCodeUnits()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, platformText);
    QFETCH(QString, emitted);
    QString received;
    connect(view.get(), &TerminalView::keyPress, this, [&](QChar unit) { received += unit; });
    sendKey(view.get(), key, modifiers, platformText);
    QCOMPARE(received, emitted);
    // A typed key is only announced, not echoed: the view's text stays empty until someone inserts
    // into it.
    QCOMPARE(view->text(), QString());
}

void TestTerminalView::typedKeysLeaveTheText_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("platformText");
    QTest::addColumn<int>("selectionLength");
    QTest::newRow("letter") << int(Qt::Key_X) << "x" << 0;
    QTest::newRow("enter at the caret") << int(Qt::Key_Return) << "\r" << 0;
    QTest::newRow("backspace at the caret") << int(Qt::Key_Backspace) << "\b" << 0;
    QTest::newRow("backspace over a selection") << int(Qt::Key_Backspace) << "\b" << 1;
}

void TestTerminalView::typedKeysLeaveTheText()
{
    QFETCH(int, key);
    QFETCH(QString, platformText);
    QFETCH(int, selectionLength);
    int emissions = 0;
    connect(view.get(), &TerminalView::keyPress, this, [&](QChar) { ++emissions; });
    setText("abc");
    // Puts the caret at 2 in both cases: with a length of 1 the "b" before it is selected, with 0
    // nothing is. Neither Backspace nor Enter may touch the text or the selection.
    view->setSelection(2 - selectionLength, selectionLength);
    sendKey(view.get(), key, Qt::NoModifier, platformText);
    QCOMPARE(emissions, 1);
    QCOMPARE(view->text(), QStringLiteral("abc"));
    QCOMPARE(view->selectionLength(), selectionLength);
}

void TestTerminalView::windowShortcutsDoNotStealTypedKeys()
{
    QWidget window;
    auto* terminal = new TerminalView(&window);
    auto* copyAction = new QAction(&window);
    copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    window.addAction(copyAction);
    int triggered = 0;
    connect(copyAction, &QAction::triggered, this, [&] { ++triggered; });
    QString received;
    connect(terminal, &TerminalView::keyPress, this, [&](QChar unit) { received += unit; });
    window.show();
    QApplication::setActiveWindow(&window);
    // Shortcuts and the choice between them and the key press go by the focus widget of the active
    // window, so both must be settled before a key is sent.
    terminal->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Unlike sendKey, keyClick passes through Qt's shortcut handling. Qt first asks the focus
    // widget with a ShortcutOverride event, and the action fires only if the widget does not claim
    // the key.
    QTest::keyClick(terminal, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(received, QStringLiteral("\x03"));
    QCOMPARE(triggered, 0);

    // The same shortcut still works for keys that produce no character.
    copyAction->setShortcut(QKeySequence(Qt::Key_F5));
    QTest::keyClick(terminal, Qt::Key_F5);
    QCOMPARE(triggered, 1);
}

void TestTerminalView::navigation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("newCaret");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("result");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // In this text the break is at 3, "defg" takes 4 to 7, and 8 is the end. The wrapped one fills
    // the first row with 0 to 9 and puts "abcde" at 10 to 14.
    const QString lines = QStringLiteral("abc\ndefg");
    const QString wrapped = QStringLiteral("0123456789abcde");
    QTest::newRow("left") << lines << 5 << int(Qt::Key_Left) << none << 4 << 4 << 0 << lines;
    QTest::newRow("left over a break") << lines << 4 << int(Qt::Key_Left) << none << 3 << 3 << 0 << lines;
    QTest::newRow("left at start") << lines << 0 << int(Qt::Key_Left) << none << 0 << 0 << 0 << lines;
    QTest::newRow("right over a break") << lines << 3 << int(Qt::Key_Right) << none << 4 << 4 << 0 << lines;
    QTest::newRow("shift+right") << lines << 1 << int(Qt::Key_Right) << shift << 2 << 1 << 1 << lines;
    QTest::newRow("up") << lines << 6 << int(Qt::Key_Up) << none << 2 << 2 << 0 << lines;
    QTest::newRow("down clamps to the line")
        << lines << 2 << int(Qt::Key_Down) << none << 6 << 6 << 0 << lines;
    // Column 5 does not exist in "ab", which starts at 7, so the caret stops at its end, 9.
    QTest::newRow("down to a shorter line")
        << "abcdef\nab" << 5 << int(Qt::Key_Down) << none << 9 << 9 << 0 << "abcdef\nab";
    QTest::newRow("up in a wrapped line")
        << wrapped << 12 << int(Qt::Key_Up) << none << 2 << 2 << 0 << wrapped;
    QTest::newRow("down in a wrapped line")
        << wrapped << 2 << int(Qt::Key_Down) << none << 12 << 12 << 0 << wrapped;
    // End gives 9 and not 10 in the next case, because 10 is already the start of the second row.
    // Home and End go by rows as wrapped, not by whole lines.
    QTest::newRow("home of a row") << wrapped << 13 << int(Qt::Key_Home) << none << 10 << 10 << 0 << wrapped;
    QTest::newRow("end of a wrapped row")
        << wrapped << 3 << int(Qt::Key_End) << none << 9 << 9 << 0 << wrapped;
    QTest::newRow("shift+end") << lines << 5 << int(Qt::Key_End) << shift << 8 << 5 << 3 << lines;
    QTest::newRow("shift+home") << lines << 6 << int(Qt::Key_Home) << shift << 4 << 4 << 2 << lines;
    QTest::newRow("ctrl+home") << lines << 6 << int(Qt::Key_Home) << ctrl << 0 << 0 << 0 << lines;
    QTest::newRow("ctrl+end") << lines << 1 << int(Qt::Key_End) << ctrl << 8 << 8 << 0 << lines;
    QTest::newRow("ctrl+shift+end") << lines << 1 << int(Qt::Key_End) << (ctrl | shift) << 8 << 1 << 7
                                    << lines;
    // The text is shorter than a page, so the caret stops at the last or first row and keeps its
    // column: 1 goes to 5, and 6 goes to 2.
    QTest::newRow("page down") << lines << 1 << int(Qt::Key_PageDown) << none << 5 << 5 << 0 << lines;
    QTest::newRow("page up") << lines << 6 << int(Qt::Key_PageUp) << none << 2 << 2 << 0 << lines;
    QTest::newRow("delete") << lines << 1 << int(Qt::Key_Delete) << none << 1 << 1 << 0 << "ac\ndefg";
    QTest::newRow("delete joins lines")
        << lines << 3 << int(Qt::Key_Delete) << none << 3 << 3 << 0 << "abcdefg";
    QTest::newRow("delete at the end") << lines << 8 << int(Qt::Key_Delete) << none << 8 << 8 << 0 << lines;
}

void TestTerminalView::navigation()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, newCaret);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, result);
    int emissions = 0;
    connect(view.get(), &TerminalView::keyPress, this, [&](QChar) { ++emissions; });
    setText(text);
    view->setSelection(caret, 0);
    // Delete is sent with the character that platforms attach to it, so the check for no emissions
    // also covers a key that has text.
    sendKey(view.get(), key, modifiers, key == Qt::Key_Delete ? QStringLiteral("\x7f") : QString());
    QCOMPARE(emissions, 0);
    QCOMPARE(view->text(), result);
    QCOMPARE(view->caretPosition(), newCaret);
    QCOMPARE(view->selectionStart(), selectionStart);
    QCOMPARE(view->selectionLength(), selectionLength);
}

void TestTerminalView::mouseSelects()
{
    setText("abcdef\nghijkl");
    const QFontMetricsF metrics(view->font());
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('0'));
    const int rowHeight = qCeil(metrics.lineSpacing());
    const auto cell = [&](int column, int row) {
        // A fifth into the cell is nearest to its left edge, so the click means the position
        // before that character. Half the row height keeps clear of the neighbouring rows.
        return QPoint(qRound((column + 0.2) * advance), row * rowHeight + rowHeight / 2);
    };
    QWidget* area = view->viewport();
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, cell(2, 1));
    QCOMPARE(view->caretPosition(), 9);
    QCOMPARE(view->selectionLength(), 0);
    // Shift keeps the far end of the selection at 9, where the first click was, and moves the
    // caret to 4; that is 5 characters, selected backwards.
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, cell(4, 0));
    QCOMPARE(view->selectionStart(), 4);
    QCOMPARE(view->selectionLength(), 5);
    QCOMPARE(view->caretPosition(), 4);

    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, cell(1, 0));
    // Built by hand so that the move carries the left button as held, which makes it a drag. The
    // button argument itself stays empty, as a move is not caused by one. The selection then runs
    // from 1 to 10, the second row starting at 7.
    QMouseEvent drag(QEvent::MouseMove, cell(3, 1), area->mapToGlobal(cell(3, 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drag);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, cell(3, 1));
    QCOMPARE(view->selectionStart(), 1);
    QCOMPARE(view->selectionLength(), 9);
    QCOMPARE(view->caretPosition(), 10);
}

// The literal is split before "bc", since those letters are hex digits and would be read as part
// of the \x80 escape.
void TestTerminalView::paintsSelectionInItsCells()
{
    // Control characters, a character from another font and a surrogate pair keep their cells.
    setText(QString::fromUtf8("\x01\x7f\xE4\xB8\xAD\xF0\x9F\x98\x80"
                              "bc\nde"));
    // Each code unit has one cell, so the surrogate pair takes cells 3 and 4 and "b" stands in
    // cell 5. The four selected units are "b", "c", the break in cell 7, and "d" on the next row.
    view->setSelection(5, 4);
    const QImage image = view->viewport()->grab().toImage();
    const qreal advance = QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char('0'));
    const int rowHeight = qCeil(QFontMetricsF(view->font()).lineSpacing());
    const auto cellCorner = [&](int column, int row) {
        // One pixel in from the top left corner of the cell, where the letters leave the
        // background visible.
        return image.pixelColor(qCeil(column * advance) + 1, row * rowHeight + 1);
    };
    const QColor highlight = view->palette().color(QPalette::Highlight);
    QCOMPARE(cellCorner(1, 0), view->palette().color(QPalette::Base));
    QCOMPARE(cellCorner(5, 0), highlight);
    QCOMPARE(cellCorner(7, 0), highlight); // the selected line break
    QCOMPARE(cellCorner(0, 1), highlight);
    QCOMPARE(cellCorner(1, 1), view->palette().color(QPalette::Base));
}

void TestTerminalView::paintsEachRunInItsStyle_data()
{
    QTest::addColumn<TextStyle>("style");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("cell");  // where no glyph is
    QTest::addColumn<QColor>("glyph"); // inside a full block
    // QtTest calls a data function before init, so there is no view yet to ask for its palette.
    const QPalette palette = QApplication::palette();
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    const QColor red(0xC0, 0x10, 0x10);
    const QColor blue(0x10, 0x20, 0xB0);
    // An invalid colour leaves the field at its default, which stands for the palette's colour.
    // Reverse on such a style therefore swaps the palette's text and base.
    const auto style = [&](const QColor& foreground, const QColor& background, std::uint8_t attributes) {
        TextStyle made;
        if (foreground.isValid())
            made.foreground = foreground.rgba();
        if (background.isValid())
            made.background = background.rgba();
        made.attributes = attributes;
        return made;
    };
    QTest::newRow("plain") << TextStyle() << false << base << text;
    QTest::newRow("foreground") << style(red, {}, 0) << false << base << red;
    QTest::newRow("background") << style({}, blue, 0) << false << blue << text;
    QTest::newRow("reverse") << style({}, {}, TextStyle::Reverse) << false << text << base;
    QTest::newRow("reverse colours") << style(red, blue, TextStyle::Reverse) << false << red << blue;
    QTest::newRow("underline") << style(red, {}, TextStyle::Underline) << false << base << red;
    QTest::newRow("bold keeps its colour") << style(red, {}, TextStyle::Bold) << false << base << red;
    // Black on white makes the halfway point easy to check: 255 / 2 lies between 0x7F and 0x80,
    // and the comparison allows a difference of 1 for the rounding.
    QTest::newRow("faint: halfway to the background")
        << style(QColor(0, 0, 0), QColor(0xFF, 0xFF, 0xFF), TextStyle::Faint) << false
        << QColor(0xFF, 0xFF, 0xFF) << QColor(0x80, 0x80, 0x80);
    QTest::newRow("selection over the style")
        << style(red, blue, TextStyle::Reverse) << true << palette.color(QPalette::Highlight)
        << palette.color(QPalette::HighlightedText);
}

void TestTerminalView::paintsEachRunInItsStyle()
{
    QFETCH(TextStyle, style);
    QFETCH(bool, selected);
    QFETCH(QColor, cell);
    QFETCH(QColor, glyph);
    // A plain cell, then the styled run: a blank and a full block.
    view->clear();
    view->append(u"x");
    view->append(u" \u2588", style);
    view->append(u"x");
    if (selected)
        view->setSelection(1, 2);
    const QImage image = view->viewport()->grab().toImage();
    const qreal advance = QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char('0'));
    const int rowHeight = qCeil(QFontMetricsF(view->font()).lineSpacing());
    // Blending and rounding may shift a colour channel by one, which must not count as a different
    // colour.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
               std::abs(a.blue() - b.blue()) <= 1;
    };
    const QColor blankCell = image.pixelColor(qCeil(advance) + 1, 1);
    // The middle of cell 2, where the full block covers everything, so the pixel has the pure text
    // colour without smoothed edges.
    const QColor blockMiddle = image.pixelColor(qFloor(2.5 * advance), rowHeight / 2);
    QVERIFY2(near(blankCell, cell), qPrintable(blankCell.name()));
    QVERIFY2(near(blockMiddle, glyph), qPrintable(blockMiddle.name()));
    // Just under the baseline of the blank: a line in the text's colour, or nothing.
    const int underline = qCeil(QFontMetricsF(view->font()).ascent()) + 1;
    // Compares two truth values, so the test fails both when an underline is missing and when one
    // is painted without being asked for.
    QCOMPARE(near(image.pixelColor(qCeil(advance) + 2, underline), glyph), style.has(TextStyle::Underline));
    // The run ends where it ends: the next cell is plain again.
    QCOMPARE(image.pixelColor(qCeil(3 * advance) + 1, 1), view->palette().color(QPalette::Base));
}

void TestTerminalView::stylesAreKeptApartFromTheText()
{
    TextStyle green;
    green.foreground = TextStyle::rgb(0, 0x80, 0);
    green.attributes = TextStyle::Underline;
    view->append(u"ab");
    view->append(u"cd", green);
    view->newLine();
    view->append(u"ef", green);
    QCOMPARE(view->text(), QStringLiteral("abcd\nef"));
    QCOMPARE(view->styleAt(1), TextStyle());
    QCOMPARE(view->styleAt(2), green);
    // The break at 4 has a place in the styles as well, so "e" is found at 5, the same position it
    // has in the text.
    QCOMPARE(view->styleAt(5), green);
    // Copy gives the characters alone; typed text is plain, whatever was before it.
    view->setSelection(1, 5);
    view->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("bcd\ne"));
    view->caretToEnd();
    view->insertAtCaret(u"g");
    QCOMPARE(view->styleAt(7), TextStyle());
}

void TestTerminalView::copy()
{
    setText("one\ntwo");
    view->setSelection(2, 3);
    view->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("e\nt"));
}

void TestTerminalView::copyWithoutSelectionLeavesClipboard()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    setText("one\ntwo");
    view->setSelection(2, 0);
    view->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestTerminalView::pasteReplacesSelection()
{
    // Holds all three kinds of line end. Each becomes a single break, so six characters replace
    // "bcd", and the caret lands at 1 + 6 = 7.
    QGuiApplication::clipboard()->setText(QStringLiteral("X\r\nY\rZ\n"));
    setText("abcdef");
    view->setSelection(1, 3);
    view->paste();
    QCOMPARE(view->text(), QStringLiteral("aX\nY\nZ\nef"));
    QCOMPARE(view->caretPosition(), 7);
    QCOMPARE(view->selectionLength(), 0);
}

void TestTerminalView::accessibleText()
{
    setText("one\ntwo");
    view->setSelection(5, 2);
    // Qt's accessibility cache owns the interface, so it is not deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().editable);
    QVERIFY(!accessible->state().readOnly);
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("one\ntwo"));
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 7);
    // The second argument is an end, not a length, and is not included: 2 to 6 covers "e", the
    // break, "t" and "w". The selection calls below take start and end too, so 1 to 3 means a
    // length of 2 in the view.
    QCOMPARE(text->text(2, 6), QStringLiteral("e\ntw"));
    QCOMPARE(text->cursorPosition(), 7);
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(start, 5);
    QCOMPARE(end, 7);
    QCOMPARE(text->textAtOffset(5, QAccessible::LineBoundary, &start, &end), QStringLiteral("two"));

    text->setSelection(0, 1, 3);
    QCOMPARE(view->selectionStart(), 1);
    QCOMPARE(view->selectionLength(), 2);
    text->setCursorPosition(4);
    QCOMPARE(view->caretPosition(), 4);
    QCOMPARE(text->selectionCount(), 0);
    // Goes from offset to rectangle and back. Both calls use screen coordinates, so the place of
    // the window does not matter.
    QCOMPARE(text->offsetAtPoint(text->characterRect(5).center()), 5);
}

// Creates a QApplication, which widgets, the clipboard and the palette need. The moc file is
// included after it because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestTerminalView)
#include "tst_terminalview.moc"
