// SPDX-License-Identifier: MIT
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "QuarnApplication.h"
#include "RibbonPager.h"
#include "TerminalView.h"
#include "WindowTestMain.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// An object without an accessible interface gives an empty string, the same as one whose name is
// empty, so callers see a failed comparison and not a null dereference.
QString accessibleName(QObject* object)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// Names of the direct children only, in tree order; findByName is the one that goes deeper.
QStringList childNames(const QAccessibleInterface* accessible)
{
    QStringList names;
    for (int i = 0; i < accessible->childCount(); ++i)
        names << accessible->child(i)->text(QAccessible::Name);
    return names;
}

// Walks the tree down from the window as a screen reader does, never through widgets' children.
QAccessibleInterface* findByName(QAccessibleInterface* from, const QString& name, int depth = 0)
{
    // A node is tested before its children, so the walk is depth-first and the first match in tree
    // order wins, the starting node included.
    if (from->text(QAccessible::Name) == name)
        return from;
    // The depth bound ends the recursion even if the tree is very deep or leads back into itself:
    // nodes at depth 20 are still compared, but their children are not visited.
    for (int i = 0; depth < 20 && i < from->childCount(); ++i) {
        if (QAccessibleInterface* child = from->child(i)) {
            if (QAccessibleInterface* found = findByName(child, name, depth + 1))
                return found;
        }
    }
    return nullptr;
}

} // namespace

// Checks what a screen reader gets from the main window: names, label relations, the tree of tabs
// and menu entries, and the press and show-menu actions. Each test runs on a window of its own,
// which init() builds and shows and cleanup() destroys. Questions go through QAccessible
// interfaces, and the answers are compared with the widgets' real state. The action tests first
// check that nothing has opened when doAction() returns, then let the event loop run until the
// menu shows.
class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void names_data();
    void names();
    void everyControlHasAName();
    void listsAreLabelled();
    void onlyReachablePagesAreInTheTree();
    void pressOnConnectReturnsAtOnceAndShowsDropdown();
    void dropdownEntriesAreInTheTree();
    void arrowMenuShowsAfterTheReply();
    void pressOnApplicationButtonOpensItsMenu();

private:
    FormquarnUi& ui() { return *form->ui; }
    QAccessibleActionInterface* connectActions();
    // Owns the window for one test. ui() and interfaces queried from its widgets must not be kept
    // past cleanup().
    std::unique_ptr<TForm1> form;
};

void TestAccessibility::init()
{
    form = std::make_unique<TForm1>();
    form->show();
    // Does not return until the window is on screen, so the tests that open menus start from a
    // window that is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestAccessibility::cleanup()
{
    form.reset();
}

// Null if the button has no interface or the interface offers no actions.
QAccessibleActionInterface* TestAccessibility::connectActions()
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(ui().buttonConnect);
    return accessible != nullptr ? accessible->actionInterface() : nullptr;
}

// The control column holds an object name; the suffix ".lineEdit" asks for the text field inside
// that combo box.
void TestAccessibility::names_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("application button") << "buttonBig"
                                        << "Application menu";
    QTest::newRow("text view") << "memoText"
                               << "Received text";
    QTest::newRow("hex view") << "memoHex"
                              << "Received hex";
    QTest::newRow("Connect") << "buttonConnect"
                             << "Connect";
    // The field inside an editable combo box is an accessible object of its own, so it needs the
    // name as well as the list around it.
    QTest::newRow("baud rate's text field") << "cbUartBaud.lineEdit"
                                            << "Baud Rate";
    // By their captions, never by the values they show.
    QTest::newRow("baud rate") << "cbUartBaud"
                               << "Baud Rate";
    QTest::newRow("flow control") << "cbUartFlowControl"
                                  << "Flow Control";
    QTest::newRow("parity") << "cbUartParity"
                            << "Parity";
    QTest::newRow("data bits") << "cbUartDataBits"
                               << "Data Bits";
    QTest::newRow("stop bits") << "cbUartStopBits"
                               << "Stop Bits";
}

void TestAccessibility::names()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    // Keeps the part before the first dot: "cbUartBaud.lineEdit" finds cbUartBaud, and a name with
    // no dot is used whole.
    QObject* object = form->findChild<QObject*>(control.section(QLatin1Char('.'), 0, 0));
    QVERIFY(object != nullptr);
    if (control.endsWith(QLatin1String(".lineEdit")))
        object = qobject_cast<QComboBox*>(object)->lineEdit();
    QCOMPARE(accessibleName(object), name);
}

void TestAccessibility::everyControlHasAName()
{
    int controls = 0;
    QStringList unnamed;
    // The search is recursive and ignores visibility, so controls on pages not shown now, and
    // those Qt creates inside its own widgets, must have names too.
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QComboBox*>(widget) &&
            !qobject_cast<QLineEdit*>(widget) && !qobject_cast<TerminalView*>(widget) &&
            !qobject_cast<QTabBar*>(widget))
            continue;
        ++controls;
        // The accessible name is what may be missing, so a failure is reported by class and object
        // name.
        const QString what =
            QStringLiteral("%1 \"%2\"").arg(widget->metaObject()->className(), widget->objectName());
        QVERIFY2(!accessibleName(widget).isEmpty(), qPrintable(what));
    }
    // Keeps the test from passing because the filter above matched next to nothing.
    QVERIFY(controls > 25);
}

void TestAccessibility::listsAreLabelled()
{
    const QList<QComboBox*> lists = form->findChildren<QComboBox*>();
    // An exact count: adding or removing a list in the window means changing this number.
    QCOMPARE(lists.size(), 7);
    for (QComboBox* list : lists) {
        // Each relation is a pair of interface and relation flags; exactly one label must point at
        // the list.
        const auto labels = QAccessible::queryAccessibleInterface(list)->relations(QAccessible::Label);
        QVERIFY2(labels.size() == 1, qPrintable(list->objectName()));
        const QString caption = labels.first().first->text(QAccessible::Name);
        // The label keeps its colon, while names() expects the control's own name without one. A
        // lone ":" fails on the size check.
        QVERIFY2(caption.endsWith(QLatin1Char(':')) && caption.size() > 1, qPrintable(caption));
        // The value is told apart from the name.
        QCOMPARE(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Value), list->currentText());
    }
}

void TestAccessibility::onlyReachablePagesAreInTheTree()
{
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(ui().tbPager->findChild<QTabBar*>());
    QVERIFY(bar != nullptr);
    // Qt keeps the interface of a removed tab a while, no longer valid; a screen reader skips it.
    const auto tabs = [bar] {
        QStringList names;
        for (int i = 0; i < bar->childCount(); ++i) {
            // isValid() comes first so that the role of a stale interface is never asked for.
            if (QAccessibleInterface* tab = bar->child(i);
                tab->isValid() && tab->role() == QAccessible::PageTab)
                names << tab->text(QAccessible::Name);
        }
        return names;
    };
    QCOMPARE(tabs(),
             QStringList({QStringLiteral("Terminal"), QStringLiteral("Edit"), QStringLiteral("Board")}));
    // The action works as a toggle: the first trigger adds the File tab, the second takes it away
    // and leaves the three from the start.
    ui().menuFilePage->trigger();
    QVERIFY(tabs().contains(QStringLiteral("File")));
    ui().menuFilePage->trigger();
    QCOMPARE(tabs().size(), 3);
    QVERIFY(!tabs().contains(QStringLiteral("Next Release")));
}

void TestAccessibility::pressOnConnectReturnsAtOnceAndShowsDropdown()
{
    QAccessibleActionInterface* actions = connectActions();
    QVERIFY(actions != nullptr);
    // The first action is the one a screen reader runs for a click.
    QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Back before the button acted, so the caller's reply is never held up by it.
    QVERIFY(!ui().dropdownConnectMenu->isVisible());
    // Runs the event loop while it waits, which is what lets the delayed press take effect.
    QTRY_VERIFY(ui().dropdownConnectMenu->isVisible());
    QVERIFY(!ui().popupConnectType->isVisible());
    ui().dropdownConnectMenu->close();
}

void TestAccessibility::dropdownEntriesAreInTheTree()
{
    connectActions()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(ui().dropdownConnectMenu->isVisible());
    QStringList entries;
    for (const QAction* action : ui().dropdownConnectMenu->actions()) {
        // Only entries that open a submenu are collected; plain entries and separators have no
        // menu.
        if (action->menu() != nullptr)
            entries << action->text();
    }
    QCOMPARE(entries.size(), 1);
    QVERIFY2(entries.first().startsWith(QStringLiteral("Quarn Board")), qPrintable(entries.first()));

    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(ui().buttonConnect);
    QAccessibleInterface* dropdown = QAccessible::queryAccessibleInterface(ui().dropdownConnectMenu);
    // indexOfChild() gives -1 for a stranger. The link is checked downwards here, by index and
    // back, and upwards below through parent().
    QVERIFY(button->indexOfChild(dropdown) >= 0);
    QCOMPARE(button->child(button->indexOfChild(dropdown)), dropdown);
    QVERIFY(childNames(dropdown).contains(entries.first()));

    // Starting at the window proves that the entry can be reached from the top, not just from the
    // dropdown's own interface.
    QAccessibleInterface* found =
        findByName(QAccessible::queryAccessibleInterface(form.get()), entries.first());
    QVERIFY(found != nullptr);
    QCOMPARE(found->role(), QAccessible::MenuItem);
    QCOMPARE(found->parent(), dropdown);
    ui().dropdownConnectMenu->close();
}

void TestAccessibility::arrowMenuShowsAfterTheReply()
{
    QAccessibleActionInterface* actions = connectActions();
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    // The menu runs until it is closed: close it from a timer once it shows.
    bool shown = false;
    QTimer closer;
    // Timers still fire inside the menu's own event loop. The flag is needed because the menu is
    // closed again by the time the test looks at it.
    connect(&closer, &QTimer::timeout, this, [this, &shown] {
        if (ui().popupConnectType->isVisible()) {
            shown = true;
            ui().popupConnectType->close();
        }
    });
    closer.start(10);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    QVERIFY(!ui().popupConnectType->isVisible());
    QTRY_VERIFY(shown);
    QVERIFY(!ui().dropdownConnectMenu->isVisible());
}

void TestAccessibility::pressOnApplicationButtonOpensItsMenu()
{
    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(ui().buttonBig)->actionInterface();
    QVERIFY(actions != nullptr);
    QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
    // The menu runs until it is closed: look at the tree while it shows, then close it.
    QAccessibleInterface* entry = nullptr;
    QTimer closer;
    // The menu is closed whether or not the entry was found, so there is one look at the tree; if
    // it finds nothing, entry stays null and the wait below times out.
    connect(&closer, &QTimer::timeout, this, [this, &entry] {
        if (!ui().menuButtonBig->isVisible())
            return;
        entry =
            findByName(QAccessible::queryAccessibleInterface(form.get()), QStringLiteral("Connect Quarn"));
        ui().menuButtonBig->close();
    });
    closer.start(10);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!ui().menuButtonBig->isVisible());
    QTRY_VERIFY(entry != nullptr);
    QCOMPARE(entry->role(), QAccessible::MenuItem);
}

WINDOW_TEST_MAIN(QuarnApplication, TestAccessibility)

#include "tst_accessibility.moc"
