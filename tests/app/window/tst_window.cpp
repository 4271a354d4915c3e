// SPDX-License-Identifier: MIT
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "QuarnApplication.h"
#include "RibbonGroup.h"
#include "RibbonPager.h"
#include "TerminalView.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>
#include <stdexcept>

// Checks the main window against fixed tables of texts, sizes, orders and start states. One TForm1
// is built in initTestCase, shared by the test functions and reached through ui(); it already
// exists when the _data functions run, so their rows can hold pointers to live widgets. Tests that
// switch a page on the shared window switch it back, because later tests read the same window,
// while tests that would alter or close it build their own. The two message box tests start a
// MessageBoxCloser first, whose timer answers the box while the test is still inside the call or
// wait that opened it.
Q_DECLARE_METATYPE(FileDialogDefinition)

namespace {

// What a message box showed; filled by MessageBoxCloser when the box turns up.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // This and appModal start at the opposite of what aboutBox expects, so a record that was never
    // filled cannot pass there.
    bool hasOwner = true;
    bool appModal = true;
};

// Watches for the next message box, records it and presses its OK button, so a test never
// waits on a modal box.
class MessageBoxCloser {
public:
    // Must be constructed before the box opens: a box that runs its own event loop keeps the test
    // from going on, and only a timer that is already running can still act. The lambda keeps
    // this, which holds because the timer is a member and dies with the object.
    MessageBoxCloser()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
    }

    SeenBox box;

private:
    // Runs every 10 ms from whichever event loop is active, including the one of the box itself.
    // The first visible message box ends the search, so one closer answers one box.
    void poll()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* found = qobject_cast<QMessageBox*>(widget);
            // A message box object can exist before it is shown or after it was closed; only a
            // visible one has its final content and can be clicked.
            if (!found || !found->isVisible())
                continue;
            // Stopped before the click, so events handled during the click cannot start a second
            // poll that overwrites the record.
            timer.stop();
            box.seen = true;
            box.title = found->windowTitle();
            box.text = found->text();
            box.icon = found->icon();
            box.buttons = found->standardButtons();
            box.hasOwner = found->parentWidget() != nullptr;
            // All of the record, and the modal state above all, has to be read before the click
            // below, which closes the box and may end its life.
            box.appModal = QApplication::activeModalWidget() != nullptr;
            found->button(QMessageBox::Ok)->click();
            return;
        }
        // Gives up on the 501st fruitless poll, after about 5 seconds at 10 ms each. A box that
        // appears later is not answered.
        if (++polls > kMaxPolls)
            timer.stop();
    }

    static constexpr int kMaxPolls = 500;
    QTimer timer;
    int polls = 0;
};

// Turns a menu into a list of strings that can be compared in one step. A label entry becomes "#"
// plus its text, another embedded widget "[buttons]", a separator "-" plus its text if it has one,
// and an entry with a submenu gets " >" at the end, as in "Connect UART >".
QStringList entryTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        // Tested first because a QWidgetAction is also a QAction and would otherwise be listed by
        // its own text instead of by the widget it shows.
        if (auto* widgetAction = qobject_cast<const QWidgetAction*>(action)) {
            auto* heading = qobject_cast<QLabel*>(widgetAction->defaultWidget());
            texts << (heading ? QStringLiteral("#") + heading->text() : QStringLiteral("[buttons]"));
        } else if (action->isSeparator())
            texts << (action->text().isEmpty() ? QStringLiteral("-")
                                               : QStringLiteral("-%1").arg(action->text()));
        else
            texts << action->text() + (action->menu() ? QStringLiteral(" >") : QString());
    }
    return texts;
}

QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Maps a widget into the coordinates of its top-level window, so widgets with different parents
// can be compared. Two results are comparable only if both widgets are in the same window.
QRect windowRect(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

} // namespace

// Qt Test calls the private slots in the order declared here, with initTestCase first and
// cleanupTestCase last. A slot ending in _data fills the table for the slot of the same name,
// which then runs once per row. The order matters because the window is shared: what one test
// leaves behind, the next one finds. As the class is declared in a .cpp file, Q_OBJECT needs the
// .moc include at the end.
class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowFrame();
    void ribbonPages();
    void nextReleaseUnreachable();
    void ribbonGroups_data();
    void ribbonGroups();
    void controls_data();
    void controls();
    void layoutOrder_data();
    void layoutOrder();
    void comboBoxes_data();
    void comboBoxes();
    void radioButtonsExclusive();
    void applicationMenu();
    void popupMenus_data();
    void popupMenus();
    void clientPager();
    void statusPanels_data();
    void statusPanels();
    void fileDialogs_data();
    void fileDialogs();
    void stateRecord();
    void exitClosesMenuAndWindow();
    void aboutBox();
    void errorBox_data();
    void errorBox();

private:
    // Valid only between initTestCase and cleanupTestCase, as it dereferences form without a
    // check.
    FormquarnUi& ui() { return *form->ui; }
    std::unique_ptr<TForm1> form;
};

void TestWindow::initTestCase()
{
    form = std::make_unique<TForm1>();
    form->show();
    // Geometry is settled only once the window is on screen, and many tests compare positions. If
    // this fails, Qt Test runs none of the test functions.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

// Destroys the window here rather than with the test object, since widgets have to be gone before
// the application object is.
void TestWindow::cleanupTestCase()
{
    form.reset();
}

void TestWindow::windowFrame()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("Quarn Board"));
    QCOMPARE(form->size(), QSize(772, 442));
    QCOMPARE(form->pos(), QPoint(0, 0));
    QCOMPARE(ui().tbPager->caption(), QStringLiteral("Quarn Terminal Emulator"));
    QCOMPARE(ui().tbPager->height(), 149);
    QCOMPARE(ui().statusBar->height(), 19);
    QCOMPARE(form->statusBar(), ui().statusBar);
    // Ribbon on top, client area below it, status bar at the bottom.
    QCOMPARE(windowRect(ui().tbPager).top(), 0);
    // QRect::bottom() is top + height - 1. A ribbon at 0 with height 149 ends at 148, so a client
    // area that starts right below it, at 149, passes.
    QVERIFY(windowRect(ui().tabPagerClient).top() >= windowRect(ui().tbPager).bottom());
    QVERIFY(windowRect(ui().statusBar).top() >= windowRect(ui().tabPagerClient).bottom());
    QCOMPARE(ui().buttonBig->size(), QSize(48, 48));
    QCOMPARE(ui().buttonBig->parentWidget(), ui().tbPager);
    // The position is relative to the ribbon, the button's parent, and leaves some room: any
    // offset below 10 pixels from its top left corner will do.
    QVERIFY(ui().buttonBig->geometry().left() < 10 && ui().buttonBig->geometry().top() < 10);
    QCOMPARE(ui().buttonBig->menu(), ui().menuButtonBig);
    QCOMPARE(ui().buttonBig->popupMode(), QToolButton::InstantPopup);
}

void TestWindow::ribbonPages()
{
    RibbonPager* pager = ui().tbPager;
    const QList<QPair<QWidget*, QString>> expected = {
        {ui().pageTerminal, QStringLiteral("Terminal")},
        {ui().pageEdit, QStringLiteral("Edit")},
        {ui().pageBoard, QStringLiteral("Board")},
        {ui().pageNextRelease, QStringLiteral("Next Release")}};
    QCOMPARE(pager->pageCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(pager->page(i), expected[i].first);
        QCOMPARE(pager->pageTitle(i), expected[i].second);
        // The first three pages can be reached; the fourth, at index 3, exists with its title but
        // must not be reachable.
        QCOMPARE(pager->isPageReachable(expected[i].first), i < 3);
    }
    // Holds only while no earlier test has left another page current, which is why tests that
    // switch pages go back to pageTerminal.
    QCOMPARE(pager->currentPage(), ui().pageTerminal);
}

void TestWindow::nextReleaseUnreachable()
{
    auto* tabs = ui().tbPager->findChild<QTabBar*>();
    QVERIFY(tabs);
    // Starts on Board, the last reachable tab. From there both Right and End would lead to index 3
    // if that tab could be selected, so staying on Board shows that the keyboard cannot get there
    // either.
    tabs->setCurrentIndex(2);
    QTest::keyClick(tabs, Qt::Key_Right);
    QTest::keyClick(tabs, Qt::Key_End);
    QCOMPARE(ui().tbPager->currentPage(), ui().pageBoard);
    // Either sign of a tab that is not shown is enough: it has no rectangle, or it is marked
    // invisible.
    QVERIFY(!tabs->tabRect(3).isValid() || !tabs->isTabVisible(3));
    ui().tbPager->setCurrentPage(ui().pageTerminal);
}

void TestWindow::ribbonGroups_data()
{
    QTest::addColumn<QWidget*>("page");
    QTest::addColumn<QList<RibbonGroup*>>("groups");
    QTest::addColumn<QStringList>("captions");

    // The groups of a row are listed from left to right, because ribbonGroups compares each x
    // position with the one before it.
    QTest::newRow("Terminal") << ui().pageTerminal
                              << QList<RibbonGroup*>{ui().tbConnection, ui().tbUartSettings,
                                                     ui().tbUartControl, ui().tbBoard, ui().tbSettings}
                              << QStringList{"Connection", "Settings", "Control", "Display",
                                             "Configuration"};
    QTest::newRow("Edit") << ui().pageEdit << QList<RibbonGroup*>{ui().tbEdit, ui().tbFind}
                          << QStringList{"Edit", "Find"};
    QTest::newRow("Board") << ui().pageBoard
                           << QList<RibbonGroup*>{ui().tbBoardControl, ui().tbOutput, ui().tbLines}
                           << QStringList{"Control", "Output", "UART Lines"};
    QTest::newRow("Next Release") << ui().pageNextRelease << QList<RibbonGroup*>{ui().tbFile}
                                  << QStringList{"File"};
}

void TestWindow::ribbonGroups()
{
    QFETCH(QWidget*, page);
    QFETCH(QList<RibbonGroup*>, groups);
    QFETCH(QStringList, captions);

    ui().tbPager->setCurrentPage(page);
    // Counts direct children only and compares with the table, so a group added to a page without
    // a table entry fails here, not just a missing one.
    QCOMPARE(page->findChildren<RibbonGroup*>(QString(), Qt::FindDirectChildrenOnly).size(), groups.size());
    for (int i = 0; i < groups.size(); ++i) {
        QCOMPARE(groups[i]->parentWidget(), page);
        QCOMPARE(groups[i]->caption(), captions[i]);
        // The first group has no left neighbour. "Next Release" has a single group, so no position
        // is compared for that page.
        if (i > 0)
            QVERIFY(groups[i]->x() > groups[i - 1]->x());
    }
    ui().tbPager->setCurrentPage(ui().pageTerminal);
}

void TestWindow::controls_data()
{
    QTest::addColumn<QObject*>("control");
    // Held as QObject because a container is either a widget or a menu, and a control either a
    // widget or an action; controls() casts them back.
    QTest::addColumn<QObject*>("container"); // group or menu
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("checked"); // -1: cannot be checked

    // The typed parameters convert each control to QObject* and each literal to QString. Streaming
    // the raw pointers would give values of other types than the columns declare, which Qt Test
    // rejects.
    auto row = [](const char* name, QObject* control, QObject* container, const char* kind, const char* text,
                  bool enabled, bool hidden, int checked) {
        QTest::newRow(name) << control << container << QString::fromLatin1(kind) << QString::fromLatin1(text)
                            << enabled << hidden << checked;
    };
    FormquarnUi& u = ui();
    row("buttonConnect", u.buttonConnect, u.tbConnection, "QToolButton", "Connect", true, false, -1);
    row("buttonDisconnect", u.buttonDisconnect, u.tbConnection, "QToolButton", "Disconnect", true, true, -1);
    row("buttonAssertRTS", u.buttonAssertRTS, u.tbUartControl, "QCheckBox", "Assert RTS", true, false, 0);
    row("buttonAssertDTR", u.buttonAssertDTR, u.tbUartControl, "QCheckBox", "Assert DTR", true, false, 0);
    row("buttonLocalEcho", u.buttonLocalEcho, u.tbBoard, "QCheckBox", "Local Echo", true, false, 1);
    row("buttonCRLF", u.buttonCRLF, u.tbBoard, "QCheckBox", "Use CR LF", true, false, 0);
    row("buttonAnsiColours", u.buttonAnsiColours, u.tbBoard, "QCheckBox", "ANSI Colours", true, false, 0);
    row("buttonLoadSettings", u.buttonLoadSettings, u.tbSettings, "QToolButton", "Load", true, false, -1);
    row("buttonSaveSettings", u.buttonSaveSettings, u.tbSettings, "QToolButton", "Save", true, false, -1);
    row("buttonPaste", u.buttonPaste, u.tbEdit, "QToolButton", "Paste", true, false, -1);
    row("buttonCopy", u.buttonCopy, u.tbEdit, "QToolButton", "Copy", true, false, -1);
    row("buttonClear", u.buttonClear, u.tbEdit, "QToolButton", "Clear", true, false, -1);
    row("buttonHold", u.buttonHold, u.tbEdit, "QToolButton", "Hold", true, false, 0);
    row("editFind", u.editFind, u.tbFind, "QLineEdit", "", true, false, -1);
    row("buttonFindNext", u.buttonFindNext, u.tbFind, "QToolButton", "Next", true, false, -1);
    row("buttonFindPrevious", u.buttonFindPrevious, u.tbFind, "QToolButton", "Previous", true, false, -1);
    row("buttonEnableUART", u.buttonEnableUART, u.tbBoardControl, "QRadioButton", "Normal UART", true, false,
        1);
    row("buttonEnableSPY", u.buttonEnableSPY, u.tbBoardControl, "QRadioButton", "SPY Mode", true, false, 0);
    row("buttonAssertReset", u.buttonAssertReset, u.tbOutput, "QCheckBox", "Assert RESET", true, false, 0);
    row("buttonAssertProg", u.buttonAssertProg, u.tbOutput, "QCheckBox", "Assert PROG", true, false, 0);
    row("buttonSendBreak", u.buttonSendBreak, u.tbLines, "QToolButton", "Send Break", false, false, -1);
    row("buttonSend", u.buttonSend, u.tbFile, "QToolButton", "Send...", false, false, -1);
    row("buttonReceive", u.buttonReceive, u.tbFile, "QToolButton", "Receive...", false, false, -1);
    row("buttonLog", u.buttonLog, u.tbFile, "QToolButton", "Log...", false, false, -1);
    row("Label5", u.Label5, u.tbUartSettings, "QLabel", "Baud Rate:", true, false, -1);
    row("Label1", u.Label1, u.tbUartSettings, "QLabel", "Flow Control:", true, false, -1);
    row("Label3", u.Label3, u.tbUartSettings, "QLabel", "Parity:", true, false, -1);
    row("Label2", u.Label2, u.tbUartSettings, "QLabel", "Data Bits:", true, false, -1);
    row("Label4", u.Label4, u.tbUartSettings, "QLabel", "Stop Bits:", true, false, -1);
    row("connectTypeBoard", u.connectTypeBoard, u.popupConnectType, "QAction", "Quarn Board", true, false,
        1);
    row("connectTypeTerminal", u.connectTypeTerminal, u.popupConnectType, "QAction", "Terminal Only", true,
        false, 0);
    // The text is compared with its mnemonic mark, so the ampersand belongs to the expected value.
    // Moving the shortcut letter fails the row.
    row("Copy1", u.Copy1, u.popupMemoTextContext, "QAction", "&Copy", true, false, -1);
    row("Paste1", u.Paste1, u.popupMemoTextContext, "QAction", "&Paste", true, false, -1);
    row("Clear1", u.Clear1, u.popupMemoTextContext, "QAction", "Clea&r", true, false, -1);
    row("MenuItem3", u.MenuItem3, u.popupMemoHexContext, "QAction", "Clea&r", true, false, -1);
    row("menuDisconnect", u.menuDisconnect, u.menuButtonBig, "QAction", "Disconnect", true, false, -1);
    row("menuAbout", u.menuAbout, u.menuButtonBig, "QAction", "About...", true, false, -1);
    // The Exit button is a widget inside the menu rather than an action, so it is checked through
    // the widget branch of controls(), with the menu as its ancestor.
    row("menuButtonBigExit", u.menuButtonBigExit, u.menuButtonBig, "QPushButton", "Exit", true, false, -1);
    row("dropdownConnectCancel", u.dropdownConnectCancel, u.dropdownConnectMenu, "QPushButton", "Cancel",
        true, false, -1);
}

void TestWindow::controls()
{
    QFETCH(QObject*, control);
    QFETCH(QObject*, container);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(bool, hidden);
    QFETCH(int, checked);

    QVERIFY(control);
    // Compares the exact class name, so a subclass with its own Q_OBJECT fails even though it
    // could stand in for the expected class.
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    // Reading by property name lets one path serve widgets and actions alike, which share no base
    // class that has these members.
    QCOMPARE(control->property("text").toString(), text);
    QCOMPARE(control->property("enabled").toBool(), enabled);
    // An object without this property, such as a QLabel, gives an invalid QVariant that reads as
    // false. Labels therefore end up at -1 like plain buttons, while an unticked check box gives 0
    // and a ticked one 1.
    const bool checkable = control->property("checkable").toBool();
    QCOMPARE(checkable ? int(control->property("checked").toBool()) : -1, checked);
    if (auto* action = qobject_cast<QAction*>(control)) {
        QCOMPARE(!action->isVisible(), hidden);
        QVERIFY(qobject_cast<QMenu*>(container)->actions().contains(action));
    } else {
        auto* widget = qobject_cast<QWidget*>(control);
        // isHidden() rather than !isVisible(): a control on a ribbon page that is not current is
        // not visible, yet it has not been hidden itself.
        QCOMPARE(widget->isHidden(), hidden);
        // Accepts any depth, so layout widgets may lie between the group and the control.
        QVERIFY(qobject_cast<QWidget*>(container)->isAncestorOf(widget));
    }
}

void TestWindow::layoutOrder_data()
{
    QTest::addColumn<QWidget*>("first");
    QTest::addColumn<QWidget*>("second");
    QTest::addColumn<bool>("above"); // else: left of

    FormquarnUi& u = ui();
    // The casts are needed because the type of a streamed value must match its column exactly; a
    // QCheckBox* is not taken for a QWidget* here.
    QTest::newRow("RTS above DTR") << (QWidget*)u.buttonAssertRTS << (QWidget*)u.buttonAssertDTR << true;
    QTest::newRow("Local Echo above CR LF") << (QWidget*)u.buttonLocalEcho << (QWidget*)u.buttonCRLF << true;
    QTest::newRow("CR LF above ANSI Colours")
        << (QWidget*)u.buttonCRLF << (QWidget*)u.buttonAnsiColours << true;
    QTest::newRow("UART above SPY") << (QWidget*)u.buttonEnableUART << (QWidget*)u.buttonEnableSPY << true;
    QTest::newRow("RESET above PROG")
        << (QWidget*)u.buttonAssertReset << (QWidget*)u.buttonAssertProg << true;
    QTest::newRow("baud above flow") << (QWidget*)u.cbUartBaud << (QWidget*)u.cbUartFlowControl << true;
    QTest::newRow("flow above parity") << (QWidget*)u.cbUartFlowControl << (QWidget*)u.cbUartParity << true;
    QTest::newRow("data bits above stop bits")
        << (QWidget*)u.cbUartDataBits << (QWidget*)u.cbUartStopBits << true;
    // Label2 stands for the data bits column because it is the label to the left of that list, so
    // the baud list has to end before the label begins.
    QTest::newRow("baud left of data bits") << (QWidget*)u.cbUartBaud << (QWidget*)u.Label2 << false;
    QTest::newRow("label left of its list") << (QWidget*)u.Label5 << (QWidget*)u.cbUartBaud << false;
    QTest::newRow("Load left of Save")
        << (QWidget*)u.buttonLoadSettings << (QWidget*)u.buttonSaveSettings << false;
    QTest::newRow("Paste left of Copy") << (QWidget*)u.buttonPaste << (QWidget*)u.buttonCopy << false;
    QTest::newRow("Copy left of Clear") << (QWidget*)u.buttonCopy << (QWidget*)u.buttonClear << false;
    QTest::newRow("Send left of Receive") << (QWidget*)u.buttonSend << (QWidget*)u.buttonReceive << false;
    QTest::newRow("Receive left of Log") << (QWidget*)u.buttonReceive << (QWidget*)u.buttonLog << false;
}

void TestWindow::layoutOrder()
{
    QFETCH(QWidget*, first);
    QFETCH(QWidget*, second);
    QFETCH(bool, above);

    QCOMPARE(first->window(), second->window());
    // Goes up from the control over one inner container and the group to the page. Adding or
    // removing a container level in the ribbon makes this land on the wrong widget.
    auto* page = first->parentWidget()->parentWidget()->parentWidget();
    // An unreachable page has no tab to lay it out: the File page's order is looked at while shown.
    const bool reachable = ui().tbPager->isPageReachable(page);
    // Must come before setCurrentPage, so that the File page can be shown as well. For pages that
    // are reachable anyway it changes nothing.
    ui().tbPager->setPageReachable(page, true);
    ui().tbPager->setCurrentPage(page);
    // Lets pending layout events run first; without this the rectangles below could still be those
    // from before the page was shown.
    QCoreApplication::processEvents();
    const QRect a = windowRect(first);
    const QRect b = windowRect(second);
    // bottom() and right() name the last pixel inside a rectangle, so a strict comparison still
    // allows touching widgets: one that covers rows 0 to 19 is above one that starts at 20.
    if (above)
        QVERIFY2(a.bottom() < b.top(), qPrintable(QStringLiteral("%1 / %2").arg(a.bottom()).arg(b.top())));
    else
        QVERIFY2(a.right() < b.left(), qPrintable(QStringLiteral("%1 / %2").arg(a.right()).arg(b.left())));
    // Leaves the page before its old reachable state is put back, so it is never current while
    // being made unreachable again.
    ui().tbPager->setCurrentPage(ui().pageTerminal);
    ui().tbPager->setPageReachable(page, reachable);
}

void TestWindow::comboBoxes_data()
{
    QTest::addColumn<QComboBox*>("box");
    QTest::addColumn<QLabel*>("label");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("editable");

    FormquarnUi& u = ui();
    // The number after the list is the start index, counted from 0: 5 selects the sixth entry,
    // "9600".
    QTest::newRow("baud") << u.cbUartBaud << u.Label5
                          << QStringList{"300",    "600",     "1200",    "2400",    "4800",   "9600",
                                         "19200",  "38400",   "57600",   "115200",  "230400", "460800",
                                         "921600", "1000000", "1500000", "2000000", "3000000"}
                          << 5 << true;
    QTest::newRow("flow control") << u.cbUartFlowControl << u.Label1
                                  << QStringList{"None", "CTS/RTS", "DTR/DSR", "XON/XOFF"} << 1 << false;
    QTest::newRow("parity") << u.cbUartParity << u.Label3
                            << QStringList{"None", "Odd", "Even", "Mark", "Space"} << 0 << false;
    // The list runs downwards, so index 0 means 8 data bits.
    QTest::newRow("data bits") << u.cbUartDataBits << u.Label2 << QStringList{"8", "7", "6", "5"} << 0
                               << false;
    QTest::newRow("stop bits") << u.cbUartStopBits << u.Label4 << QStringList{"1", "1.5", "2"} << 0 << false;
}

void TestWindow::comboBoxes()
{
    QFETCH(QComboBox*, box);
    QFETCH(QLabel*, label);
    QFETCH(QStringList, items);
    QFETCH(int, current);
    QFETCH(bool, editable);

    // The scope is needed because the fetched variable items hides the helper function of the same
    // name.
    QCOMPARE(::items(box), items);
    QCOMPARE(box->currentIndex(), current);
    QCOMPARE(box->currentText(), items.at(current));
    QCOMPARE(box->isEditable(), editable);
    QCOMPARE(box->maxVisibleItems(), 8);
    // The buddy link ties each label to its own list, so two labels that were swapped fail even if
    // all the texts are present.
    QCOMPARE(label->buddy(), box);
    QVERIFY(box->isEnabled());
}

void TestWindow::radioButtonsExclusive()
{
    // A window of its own, because the click and the typed rate would otherwise stay in the shared
    // one.
    TForm1 other;
    QTest::mouseClick(other.ui->buttonEnableSPY, Qt::LeftButton);
    QVERIFY(other.ui->buttonEnableSPY->isChecked());
    QVERIFY(!other.ui->buttonEnableUART->isChecked());
    // A typed baud rate stays typed: the list does not grow.
    other.ui->cbUartBaud->setFocus();
    // With everything selected, the first key replaces the preset rate instead of adding to it.
    other.ui->cbUartBaud->lineEdit()->selectAll();
    QTest::keyClicks(other.ui->cbUartBaud->lineEdit(), QStringLiteral("12345"));
    QTest::keyClick(other.ui->cbUartBaud->lineEdit(), Qt::Key_Return);
    QCOMPARE(other.ui->cbUartBaud->currentText(), QStringLiteral("12345"));
    // 17 is the number of preset rates listed in comboBoxes_data and has to change together with
    // that list.
    QCOMPARE(other.ui->cbUartBaud->count(), 17);
}

void TestWindow::applicationMenu()
{
    FormquarnUi& u = ui();
    QCOMPARE(entryTexts(u.menuButtonBig),
             (QStringList{"Connect Quarn >", "Connect UART >", "-", "Disconnect", "Configuration... >",
                          "File Page", "Console Page", "Send Bar", "About...", "[buttons]"}));
    // Only the heading is expected, so nothing may have filled the port submenus of the shared
    // window before this test runs.
    QCOMPARE(entryTexts(u.menuConnectQuarn), QStringList{"#Available Boards:"});
    QCOMPARE(entryTexts(u.menuConnectUart), QStringList{"#Available Devices:"});
    QCOMPARE(entryTexts(u.menuConfiguration),
             (QStringList{"Load Settings...", "Save Settings...", "#Preset Configurations",
                          "UART 9600, 8, 1, N, CTS/RTS", "UART 4800, 8, 1, N, No Flow Control"}));
    QCOMPARE(u.menuLoadSettings->text(), QStringLiteral("Load Settings..."));
    QCOMPARE(u.menuSaveSettings->text(), QStringLiteral("Save Settings..."));
    QCOMPARE(u.menuPresetCtsRts->text(), QStringLiteral("UART 9600, 8, 1, N, CTS/RTS"));
    QCOMPARE(u.menuPresetNoFlowControl->text(), QStringLiteral("UART 4800, 8, 1, N, No Flow Control"));
    for (QMenu* sub : {u.menuConnectQuarn, u.menuConnectUart, u.menuConfiguration})
        QCOMPARE(sub->minimumWidth(), 400);
    QCOMPARE(u.menuButtonBigExit->size(), QSize(75, 25));
    QCOMPARE(entryTexts(u.dropdownConnectMenu), QStringList{"[buttons]"});
    // The button row has to be the last action of the menu, so that whatever is listed in it
    // stands above the buttons.
    QCOMPARE(u.dropdownConnectMenu->actions().last(), u.dropdownConnectButtons);
    QCOMPARE(u.dropdownConnectMenu->minimumWidth(), 400);
}

void TestWindow::popupMenus_data()
{
    QTest::addColumn<QMenu*>("menu");
    QTest::addColumn<QStringList>("entries");
    // Null means that only the entries are checked; otherwise popupMenus also opens the menu
    // through this view.
    QTest::addColumn<QWidget*>("view"); // whose context menu it is, if any
    QTest::newRow("connect type") << ui().popupConnectType
                                  << QStringList{"Quarn Board", "Terminal Only", "-", "Reconnect When Back",
                                                 "-",           "Add Port..."}
                                  << (QWidget*)nullptr;
    QTest::newRow("text view") << ui().popupMemoTextContext << QStringList{"&Copy", "&Paste", "Clea&r"}
                               << (QWidget*)ui().memoText;
    QTest::newRow("hex view") << ui().popupMemoHexContext << QStringList{"Clea&r"} << (QWidget*)ui().memoHex;
}

void TestWindow::popupMenus()
{
    QFETCH(QMenu*, menu);
    QFETCH(QStringList, entries);
    QFETCH(QWidget*, view);
    QCOMPARE(entryTexts(menu), entries);
    if (!view)
        return;
    // The parent of a view is its tab page, so this brings the view to the front before its menu
    // is requested.
    ui().tabPagerClient->setCurrentWidget(view->parentWidget());
    QCOMPARE(view->contextMenuPolicy(), Qt::CustomContextMenu);
    // With the custom policy the view only emits this signal and shows nothing itself. Emitting it
    // by hand takes the place of a right click and tests the connection to the menu.
    emit view->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(menu->isVisible());
    // An open popup would take the mouse and keyboard input of the tests that follow.
    menu->hide();
    // clientPager runs later and expects the Text tab to be current.
    ui().tabPagerClient->setCurrentWidget(ui().tabPagerText);
}

void TestWindow::clientPager()
{
    QTabWidget* pager = ui().tabPagerClient;
    QCOMPARE(pager->tabPosition(), QTabWidget::West);
    QVERIFY(!pager->isMovable());
    QCOMPARE(pager->count(), 2);
    QCOMPARE(pager->widget(0), ui().tabPagerText);
    QCOMPARE(pager->tabText(0), QStringLiteral("Text"));
    QCOMPARE(pager->widget(1), ui().tabPagerHex);
    QCOMPARE(pager->tabText(1), QStringLiteral("Hex"));
    QCOMPARE(pager->currentWidget(), ui().tabPagerText);
    QCOMPARE(ui().memoText->parentWidget(), ui().tabPagerText);
    QCOMPARE(ui().memoHex->parentWidget(), ui().tabPagerHex);
    QCOMPARE(ui().memoText->text(), QString());
    QCOMPARE(ui().memoHex->text(), QString());
    // MenuButtonPopup gives the button a separate arrow, so a click on its main part still
    // triggers the button itself. buttonBig uses InstantPopup and opens its menu on any click.
    QCOMPARE(ui().buttonConnect->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(ui().buttonConnect->menu(), ui().popupConnectType);
}

void TestWindow::statusPanels_data()
{
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    // Even panels hold captions and odd ones the values that belong to them, which are still empty
    // in a new window. The last pair is disabled.
    QTest::newRow("0") << 0 << "Terminal:" << true;
    QTest::newRow("1") << 1 << "" << true;
    QTest::newRow("2") << 2 << "Board Control:" << true;
    QTest::newRow("3") << 3 << "" << true;
    QTest::newRow("4") << 4 << "File:" << false;
    QTest::newRow("5") << 5 << "" << false;
}

void TestWindow::statusPanels()
{
    QFETCH(int, panel);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    // A fresh window: the running timer's first status refresh fills the value panels.
    const TForm1 fresh;
    QLabel* label = fresh.ui->statusPanels.at(panel);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->isEnabled(), enabled);
    QCOMPARE(label->parentWidget(), fresh.ui->statusBar);
    // Positions are taken from the shared window because the fresh one is never shown and so has
    // no settled layout. Panel 0 has no left neighbour.
    if (panel > 0)
        QVERIFY(ui().statusPanels.at(panel)->x() > ui().statusPanels.at(panel - 1)->x());
}

void TestWindow::fileDialogs_data()
{
    QTest::addColumn<FileDialogDefinition>("definition");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("suffix");

    const QStringList settings{"QuarnBoard Settings (*.quarn)", "All Files (*.*)"};
    QTest::newRow("load settings") << ui().loadSettingsDialog << false << "Load Settings" << settings
                                   << settings[0] << "quarn";
    QTest::newRow("save settings") << ui().saveSettingsDialog << true << "Save Settings" << settings
                                   << settings[0] << "quarn";
    // Send and receive start on the second filter, while the settings and log dialogs start on
    // their first. That is why the selected filter has its own column.
    QTest::newRow("send file") << ui().sendFileDialog << false << "Send File"
                               << QStringList{"Text Files (*.txt)", "All Files (*.*)"} << "All Files (*.*)"
                               << "";
    QTest::newRow("receive file") << ui().receiveFileDialog << true << "Receive File"
                                  << QStringList{"Text File (*.txt)", "All Files (*.*)"} << "All Files (*.*)"
                                  << "";
    QTest::newRow("log file") << ui().logFileDialog << true << "Log File"
                              << QStringList{"QuarnBoard Log File (*.quarnlog)", "All Files (*.*)"}
                              << "QuarnBoard Log File (*.quarnlog)"
                              << "quarnlog";
}

void TestWindow::fileDialogs()
{
    QFETCH(FileDialogDefinition, definition);
    QFETCH(bool, save);
    QFETCH(QString, title);
    QFETCH(QStringList, filters);
    QFETCH(QString, selected);
    QFETCH(QString, suffix);

    QFileDialog dialog;
    // Qt wants this option set before other properties, so it comes ahead of apply(). It also
    // keeps the test off the platform's own dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    definition.apply(dialog);
    QCOMPARE(dialog.acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.nameFilters(), filters);
    QCOMPARE(dialog.selectedNameFilter(), selected);
    QCOMPARE(dialog.defaultSuffix(), suffix);
    QVERIFY(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    // Expected of the open dialogs too, so they also accept the name of a file that does not
    // exist.
    QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
}

void TestWindow::stateRecord()
{
    // This runs late and on the shared window, so it also requires that the tests before it opened
    // no port and no file.
    QCOMPARE(form->terminalOnly, 0);
    QVERIFY(form->inThread.isNull());
    QVERIFY(form->outThread.isNull());
    QCOMPARE(form->useCrLf, 0);
    // The field is checked apart from the check box: controls_data expects the Local Echo box to
    // be ticked while this starts at 0.
    QCOMPARE(form->localEcho, 0);
    QVERIFY(!form->logFile);
    QVERIFY(!form->receiveFile);
    QVERIFY(!form->sendFile);
    QCOMPARE(form->uartTerminal.IsOpen(), 0);
    QCOMPARE(form->uartBoard.IsOpen(), 0);
    QCOMPARE(form->uartList.IsOpen(), 0);
    QVERIFY(ui().Timer1->isActive());
    QCOMPARE(ui().Timer1->interval(), 10);
    // Qt's default coarse timers may drift by a few percent; the precise type aims at millisecond
    // accuracy, which counts at an interval of 10 ms.
    QCOMPARE(ui().Timer1->timerType(), Qt::PreciseTimer);
}

void TestWindow::exitClosesMenuAndWindow()
{
    // Exit closes its window, so it is tried on a second one; the tests that follow still need the
    // shared window.
    TForm1 other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.ui->menuButtonBig->popup(QPoint(10, 10));
    QTRY_VERIFY(other.ui->menuButtonBig->isVisible());
    QTest::mouseClick(other.ui->menuButtonBigExit, Qt::LeftButton);
    QTRY_VERIFY(!other.ui->menuButtonBig->isVisible());
    // Checked without waiting: by the time the menu is gone, the window has to be closed as well.
    QVERIFY(!other.isVisible());
    // Exit may close only the window it belongs to, not others of the same program.
    QVERIFY(form->isVisible());
}

void TestWindow::aboutBox()
{
    MessageBoxCloser closer;
    ui().menuAbout->trigger();
    // Read without waiting, so trigger() must not return before the box has been answered.
    QVERIFY(closer.box.seen);
    QCOMPARE(closer.box.title, QStringLiteral("About..."));
    QCOMPARE(closer.box.text,
             QStringLiteral("Quarn Board Terminal Application\r\nV1.2.0 (7487)\r\n"
                            "Copyright (c) 2026 The Quarn Terminal developers. MIT licence."));
    QCOMPARE(closer.box.icon, QMessageBox::NoIcon);
    QCOMPARE(closer.box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!closer.box.hasOwner);
    QVERIFY(!closer.box.appModal);
}

// The rows fix a rule based on the last character: a full stop is added only if that character's
// code is above the one of "." (46). "y" is 121 and "/" is 47, so both get one; "." itself, ","
// (44) and a blank (32) do not.
void TestWindow::errorBox_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter gets a full stop") << true << "Port busy"
                                             << "Port busy.";
    QTest::newRow("full stop kept single") << true << "Port busy."
                                           << "Port busy.";
    QTest::newRow("slash is above the full stop") << true << "no such path /"
                                                  << "no such path /.";
    QTest::newRow("comma is below the full stop") << true << "stopped,"
                                                  << "stopped,";
    QTest::newRow("blank is below the full stop") << true << "stopped "
                                                  << "stopped ";
    // There is no last character to compare, so nothing is added and the box appears with empty
    // text.
    QTest::newRow("empty message") << true << ""
                                   << "";
    // The thrown value is an int and carries no message, so the box is expected without text.
    QTest::newRow("non-standard failure") << false << ""
                                          << "";
}

void TestWindow::errorBox()
{
    QFETCH(bool, standard);
    QFETCH(QString, message);
    QFETCH(QString, shown);

    MessageBoxCloser closer;
    bool after = false;
    // Thrown from a timer callback so that the exception leaves an event handler during event
    // delivery. Thrown directly in the test function, it would not take that path.
    QTimer::singleShot(0, this, [&] {
        if (standard)
            throw std::runtime_error(message.toStdString());
        throw 42;
    });
    // Due after the throwing timer, so it shows whether events still arrive once an exception has
    // passed through. Both lambdas refer to locals of this function, and the waits below keep
    // those alive until the timers have fired.
    QTimer::singleShot(1, this, [&] { after = true; });
    QTRY_VERIFY(closer.box.seen);
    QCOMPARE(closer.box.title, QStringLiteral("Quarn Board Terminal Application"));
    QCOMPARE(closer.box.text, shown);
    QCOMPARE(closer.box.icon, QMessageBox::Critical);
    QCOMPARE(closer.box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The program goes on: later events are still delivered.
    QTRY_VERIFY(after);
}

WINDOW_TEST_MAIN(QuarnApplication, TestWindow)

#include "tst_window.moc"
