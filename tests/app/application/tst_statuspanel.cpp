// SPDX-License-Identifier: MIT
#include "StatusPanel.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QTextDocument>
#include <QtTest>

// Checks how a StatusPanel fits its text to the room a status bar gives it. The tests set text
// with showText() and compare text(), which keeps it whole, with shownText(), which is what fits.
// They cover a long value, a short one, and captions and values sharing one bar. Each test waits
// for its window to be exposed first, because the widths mean nothing before the layout has run.
class TestStatusPanel : public QObject {
    Q_OBJECT
private slots:
    void longTextElidedInTheMiddle();
    void shortTextWhole();
    void captionsKeepTheirTextWhenShortOfRoom();
};

void TestStatusPanel::longTextElidedInTheMiddle()
{
    QMainWindow window;
    auto* panel = new StatusPanel(StatusPanel::Role::Value, QString(), window.statusBar());
    window.statusBar()->addWidget(panel);
    window.resize(640, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Both widths are taken before the long text is set, so the comparisons below show that the
    // text neither widens the window nor raises its minimum.
    const int width = window.width();
    const int minimumWidth = window.minimumSizeHint().width();

    // The run of 120 letters makes the path too wide for 640 pixels, and the tag in it shows
    // whether markup is taken literally.
    const QString path = QStringLiteral("/home/user/logs/") + QString(120, QLatin1Char('n')) +
                         QStringLiteral("/<h1 style=color:red>session</h1>.quarnlog");
    panel->showText(path);
    // Lets any layout the new text asked for take place; without it the widths could be compared
    // too early.
    QCoreApplication::processEvents();
    QCOMPARE(panel->text(), path);
    // The tool tip is read as HTML and turned back into plain text. Only an escaped path survives
    // that: an unescaped h1 tag would vanish from the result.
    QTextDocument toolTip;
    toolTip.setHtml(panel->toolTip());
    QCOMPARE(toolTip.toPlainText(), path);
    QCOMPARE(panel->textFormat(), Qt::PlainText);
    QCOMPARE(window.width(), width);
    QCOMPARE(window.minimumSizeHint().width(), minimumWidth);
    QVERIFY(panel->width() < width);
    const QString shown = panel->shownText();
    QVERIFY2(shown.contains(QChar(0x2026)) && shown.startsWith(QStringLiteral("/home/user/")) &&
                 shown.endsWith(QStringLiteral(".quarnlog")),
             qPrintable(shown));
    // The window can still be made narrower than the text.
    window.resize(300, 200);
    // Polled, as the window system may apply the new size later.
    QTRY_COMPARE(window.width(), 300);
    QVERIFY(panel->shownText().size() < shown.size());
}

void TestStatusPanel::shortTextWhole()
{
    QStatusBar bar;
    auto* panel = new StatusPanel(StatusPanel::Role::Value, QString(), &bar);
    bar.addWidget(panel);
    bar.resize(640, 20);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    panel->showText(QStringLiteral("disconnected"));
    QTRY_COMPARE(panel->shownText(), QStringLiteral("disconnected"));
}

void TestStatusPanel::captionsKeepTheirTextWhenShortOfRoom()
{
    // Captions and values in turn, as the window's bar has them.
    QMainWindow window;
    // Even indexes are captions and odd ones values; both loops below rely on it.
    std::vector<StatusPanel*> panels;
    for (const StatusPanel::Role role : {StatusPanel::Role::Caption, StatusPanel::Role::Value,
                                         StatusPanel::Role::Caption, StatusPanel::Role::Value}) {
        panels.push_back(new StatusPanel(role, QString(), window.statusBar()));
        window.statusBar()->addWidget(panels.back());
    }
    const QString caption = QStringLiteral("Logging (1048576 bytes):");
    const QString value = QStringLiteral("Quarn Board A (QB0001A)");
    for (std::size_t i = 0; i < panels.size(); ++i)
        panels[i]->showText(i % 2 == 0 ? caption : value);
    window.resize(6 * QFontMetrics(window.font()).horizontalAdvance(caption), 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(panels[1]->shownText(), value);

    // Short of room, the values give way and the captions are read whole.
    window.resize(2 * QFontMetrics(window.font()).horizontalAdvance(caption) + 80, 200);
    // Two caption widths plus 80 pixels leave the two values only those 80 to share.
    QTRY_VERIFY(panels[1]->shownText() != value);
    for (std::size_t i = 0; i < panels.size(); ++i)
        QCOMPARE(panels[i]->shownText() == panels[i]->text(), i % 2 == 0);
}

QTEST_MAIN(TestStatusPanel)
#include "tst_statuspanel.moc"
