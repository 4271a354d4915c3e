// SPDX-License-Identifier: MIT
#include "FormquarnUi.h"

#include "DropdownButtonAccessible.h"
#include "HiddenViewSizer.h"
#include "LineSignals.h"
#include "ListBoxAccessible.h"
#include "RibbonGroup.h"
#include "RibbonPager.h"
#include "RibbonPictures.h"
#include "RibbonStyle.h"
#include "SendBar.h"
#include "StatusPanel.h"
#include "TerminalView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

namespace {

constexpr QSize kClientSize{772, 442};
constexpr QSize kApplicationButtonSize{48, 48};
constexpr QSize kLargePicture{32, 32};
constexpr QSize kMenuButtonSize{75, 25};
// Applied as a minimum width, so an entry with a longer text can still widen its submenu.
constexpr int kApplicationSubMenuWidth = 400;
constexpr int kDropdownListWidth = 400;
constexpr int kStatusBarHeight = 19;
constexpr int kDroppedDownRows = 8;
// The interval asked for, not the one used: setupUi takes the larger of this and kUiTimerFloor, so
// 1 ms against 10 ms gives 10 ms.
constexpr std::chrono::milliseconds kTimerInterval{1};
// How often a lost device is looked for while the window waits for it to come back.
constexpr std::chrono::milliseconds kReconnectLookInterval{500};
// How often the count of held bytes is brought up to date.
constexpr std::chrono::milliseconds kHoldStatusInterval{100};
// UI timers on the desktop platform the window was designed for tick no faster than this; ours
// keep the same pace instead of waking the UI thread a thousand times a second.
constexpr std::chrono::milliseconds kUiTimerFloor{10};
// Pauses between the pieces of a sent file, for slow targets.
constexpr std::chrono::milliseconds kMaxSendDelay{10000};

// Returns the object it names, with its own type, so a control is created, named and assigned in
// one expression. The object name is what findChild and the #name selectors of a style sheet go
// by.
template <class T> T* named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// A new page starts with a layout that holds nothing but a stretch. addGroup counts on both facts:
// that the layout is a QHBoxLayout and that the stretch is its last item.
QWidget* addPage(RibbonPager* pager, const QString& title, const char* name)
{
    auto* page = named(new QWidget(pager), name);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(3, 1, 3, 1);
    layout->setSpacing(2);
    layout->addStretch();
    pager->addPage(page, title);
    return page;
}

// Groups sit side by side, left-aligned; the stretch at the end of the page keeps them there.
RibbonGroup* addGroup(QWidget* page, const QString& caption, const char* name)
{
    auto* group = named(new RibbonGroup(caption, page), name);
    // The cast is unchecked, so page has to come from addPage, which gives it this kind of layout.
    auto* layout = static_cast<QHBoxLayout*>(page->layout());
    // Inserts just before the stretch. On a fresh page count() is 1, so the first group goes to
    // index 0; then count() is 2 and the second goes to index 1, with the stretch still last.
    layout->insertWidget(layout->count() - 1, group);
    return group;
}

// Gives the group's body its layout, which has to happen before largeButton or checkBox adds to
// it, as they reach the layout through body()->layout() and do not check for null. A widget holds
// one layout at a time, so a group gets one of the layout helpers, once.
QHBoxLayout* rowLayout(RibbonGroup* group)
{
    auto* layout = new QHBoxLayout(group->body());
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    return layout;
}

// Controls that take turns in one place. All of them count for the layout, shown or not, so the
// group keeps the width of the widest: a turn never widens the ribbon, not even one made before
// the window's first layout pass (a connect from the command line).
QStackedLayout* turnLayout(RibbonGroup* group)
{
    auto* layout = new QStackedLayout(group->body());
    layout->setStackingMode(QStackedLayout::StackAll);
    layout->setContentsMargins(2, 2, 2, 2);
    return layout;
}

// Two controls one above the other, as the check box and radio button groups show them.
QVBoxLayout* columnLayout(RibbonGroup* group)
{
    auto* layout = new QVBoxLayout(group->body());
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);
    return layout;
}

// Appends to whatever layout the group's body already has, so the order of the calls is the order
// on screen. In a group made with turnLayout the buttons lie on top of each other instead.
QToolButton* largeButton(RibbonGroup* group, const QString& text, RibbonPicture picture, const char* name)
{
    auto* button = named(new QToolButton(group->body()), name);
    button->setText(text);
    button->setIcon(ribbonPicture(picture));
    button->setIconSize(kLargePicture);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, so somebody typing in a view can go on
    // typing after using the ribbon.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumWidth(44);
    group->body()->layout()->addWidget(button);
    return button;
}

// A caption-only button, placed by the caller.
QToolButton* smallButton(RibbonGroup* group, const QString& text, const char* name)
{
    auto* button = named(new QToolButton(group->body()), name);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Goes to the end of the body's layout, so columnLayout has to run first and the boxes stand from
// top to bottom in call order.
QCheckBox* checkBox(RibbonGroup* group, const QString& text, const char* name)
{
    auto* box = named(new QCheckBox(text, group->body()), name);
    group->body()->layout()->addWidget(box);
    return box;
}

QRadioButton* radioButton(RibbonGroup* group, const QString& text, const char* name)
{
    auto* button = named(new QRadioButton(text, group->body()), name);
    group->body()->layout()->addWidget(button);
    return button;
}

// A labelled drop-down list at (row, column) of the group's grid.
QComboBox* comboBox(RibbonGroup* group, QLabel*& label, const QString& caption, const char* labelName,
                    const QStringList& items, int startItem, bool editable, const char* name, int row,
                    int column)
{
    // Unchecked cast: the group's body needs a QGridLayout before the first list is added, as
    // setupUi does for tbUartSettings.
    auto* grid = static_cast<QGridLayout*>(group->body()->layout());
    // label refers to the caller's own pointer, so the caption's widget is handed out here while
    // the list is the return value.
    label = named(new QLabel(caption, group->body()), labelName);
    auto* box = named(new QComboBox(group->body()), name);
    box->addItems(items);
    // startItem is a position in items, not a value. An entry added ahead of the start entry moves
    // the default unless the number is raised with it.
    box->setCurrentIndex(startItem);
    // Making the list editable creates its text field, so this has to come before the lineEdit()
    // test below; for a list that is not editable lineEdit() is null.
    box->setEditable(editable);
    // Named by its caption, not by the value it shows, and labelled by its buddy; the text field
    // inside an editable one has no buddy, so it gets the caption too.
    const QString accessibleName = QString(caption).remove(QLatin1Char(':'));
    box->setAccessibleName(accessibleName);
    ListBoxAccessible::attach(box);
    if (box->lineEdit() != nullptr)
        box->lineEdit()->setAccessibleName(accessibleName);
    // A value typed into an editable list is used as it stands and not added to the entries, so
    // the positions of the entries stay fixed.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(kDroppedDownRows);
    box->setMinimumWidth(90);
    label->setBuddy(box);
    // Each column of the caller takes two of the grid, one for the label and one for the list:
    // column 0 uses grid columns 0 and 1, column 1 uses 2 and 3.
    grid->addWidget(label, row, 2 * column);
    grid->addWidget(box, row, 2 * column + 1);
    return box;
}

QAction* menuItem(QMenu* menu, const QString& text, const char* name)
{
    // addAction makes the menu the owner of the action, so the returned pointer is good for as
    // long as the menu lives.
    auto* action = named(menu->addAction(text), name);
    return action;
}

QMenu* subMenu(QMenu* menu, const QString& title, const char* name)
{
    // The menu is given as parent here because QMenu::addMenu does not take ownership of a menu
    // passed to it.
    auto* sub = named(new QMenu(title, menu), name);
    menu->addMenu(sub);
    return sub;
}

} // namespace

// Disabled so a click on it neither acts nor closes the menu.
void FormquarnUi::addMenuHeading(QMenu* menu, const QString& text)
{
    auto* action = new QWidgetAction(menu);
    // Every heading gets the same object name, which therefore marks the kind of label and does
    // not single one out.
    auto* label = named(new QLabel(text, menu), "menuHeading");
    // The action takes ownership of the label and deletes it along with itself.
    action->setDefaultWidget(label);
    action->setEnabled(false);
    menu->addAction(action);
}

namespace {

// The row of buttons along the bottom of a preview menu; a click closes the menu before any
// handler of the button runs, because this connection is made first.
QPushButton* addMenuButton(QMenu* menu, const QString& text, QAction*& row, const char* name)
{
    // A menu shows its entries in the order they were added, so the button ends up at the bottom
    // only if this is called last or later entries are inserted before the row.
    auto* action = new QWidgetAction(menu);
    auto* bar = named(new QWidget(menu), "menuButtons");
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 5, 6, 5);
    // The stretch in front pushes the button to the right edge, however wide the menu becomes.
    layout->addStretch();
    auto* button = named(new QPushButton(text, bar), name);
    button->setFixedSize(kMenuButtonSize);
    layout->addWidget(button);
    action->setDefaultWidget(bar);
    menu->addAction(action);
    QObject::connect(button, &QPushButton::clicked, menu, &QMenu::close);
    // The row's action goes back to the caller as a place to insert at: QMenu::insertAction with
    // it puts an entry above the button, where addAction would put it below.
    row = action;
    return button;
}

void attachContextMenu(TerminalView* view, QMenu* menu)
{
    // With this policy the view emits customContextMenuRequested in place of handling the event
    // itself, so the menu attached here is the one that opens.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area gives the position in its viewport's coordinates, hence the mapping through
    // viewport() and not through the view. The menu is the connection's context object, so the
    // connection ends with it, and popup() returns at once without running an event loop of its
    // own.
    QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                     [view, menu](const QPoint& at) { menu->popup(view->viewport()->mapToGlobal(at)); });
}

// Builds the page around one view that fills it, and returns the view while page receives the
// tab's widget. Tabs stand in call order, so Text is index 0 and Hex index 1.
TerminalView* addViewPage(QTabWidget* pager, QWidget*& page, const QString& title, const char* pageName,
                          const char* viewName, const QString& accessibleName)
{
    page = named(new QWidget(pager), pageName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = named(new TerminalView(page), viewName);
    view->setAccessibleName(accessibleName);
    layout->addWidget(view);
    pager->addTab(page, title);
    return view;
}

} // namespace

// Builds the whole window once and leaves its parts in the members; a second call on the same
// window would build a second set. The order matters: a group's layout comes before its controls,
// and a menu before the button that opens it. Widgets, menus and timers hang on the window through
// their parents, so none is deleted by hand. The connections made directly here just close menus
// and open context menus; nothing is shown, started or connected to a device.
void FormquarnUi::setupUi(QMainWindow* window)
{
    window->setWindowTitle(QStringLiteral("Quarn Board"));
    window->setWindowIcon(programPicture());
    window->setStyleSheet(ribbonStyleSheet());
    // resize() sets the area inside the window frame, while move() below places the frame's
    // corner.
    window->resize(kClientSize);
    window->move(0, 0);

    auto* central = new QWidget(window);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    window->setCentralWidget(central);

    // Ribbon.
    tbPager = named(new RibbonPager(central), "tbPager");
    tbPager->setCaption(QStringLiteral("Quarn Terminal Emulator"));
    centralLayout->addWidget(tbPager);

    pageTerminal = addPage(tbPager, QStringLiteral("Terminal"), "pageTerminal");
    tbConnection = addGroup(pageTerminal, QStringLiteral("Connection"), "tbConnection");
    // Connect and Disconnect share one place, so both buttons below are put into the same stacked
    // layout.
    turnLayout(tbConnection);
    buttonConnect =
        largeButton(tbConnection, QStringLiteral("Connect"), RibbonPicture::Connect, "buttonConnect");
    // Splits the button: its main part emits clicked, and its arrow part opens the menu that
    // setMenu gives it further down.
    buttonConnect->setPopupMode(QToolButton::MenuButtonPopup);
    buttonDisconnect = largeButton(tbConnection, QStringLiteral("Disconnect"), RibbonPicture::Disconnect,
                                   "buttonDisconnect");

    tbUartSettings = addGroup(pageTerminal, QStringLiteral("Settings"), "tbUartSettings");
    auto* grid = new QGridLayout(tbUartSettings->body());
    grid->setContentsMargins(4, 4, 4, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    // Start position 5 is 9600, counted from 300 at 0. This is the one editable list of the five,
    // so a rate that is not listed can be typed, and code that reads it has to expect any text.
    cbUartBaud = comboBox(tbUartSettings, Label5, QStringLiteral("Baud Rate:"), "Label5",
                          {QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                           QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                           QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
                           QStringLiteral("115200"), QStringLiteral("230400"), QStringLiteral("460800"),
                           QStringLiteral("921600"), QStringLiteral("1000000"), QStringLiteral("1500000"),
                           QStringLiteral("2000000"), QStringLiteral("3000000")},
                          5, true, "cbUartBaud", 0, 0);
    // Starts at position 1, CTS/RTS. Together with the other lists the window opens with 9600
    // baud, 8 data bits, 1 stop bit, no parity and CTS/RTS, the same values as the first preset in
    // the application menu.
    cbUartFlowControl = comboBox(tbUartSettings, Label1, QStringLiteral("Flow Control:"), "Label1",
                                 {QStringLiteral("None"), QStringLiteral("CTS/RTS"),
                                  QStringLiteral("DTR/DSR"), QStringLiteral("XON/XOFF")},
                                 1, false, "cbUartFlowControl", 1, 0);
    cbUartParity = comboBox(tbUartSettings, Label3, QStringLiteral("Parity:"), "Label3",
                            {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"),
                             QStringLiteral("Mark"), QStringLiteral("Space")},
                            0, false, "cbUartParity", 2, 0);
    // The entries run downwards, so a position is not a size: position 0 is 8 bits and position 3
    // is 5 bits.
    cbUartDataBits =
        comboBox(tbUartSettings, Label2, QStringLiteral("Data Bits:"), "Label2",
                 {QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("5")}, 0,
                 false, "cbUartDataBits", 0, 1);
    cbUartStopBits = comboBox(tbUartSettings, Label4, QStringLiteral("Stop Bits:"), "Label4",
                              {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")}, 0, false,
                              "cbUartStopBits", 1, 1);
    // Row 3 is empty and takes the spare height, which keeps the three rows of lists together at
    // the top.
    grid->setRowStretch(3, 1);

    tbUartControl = addGroup(pageTerminal, QStringLiteral("Control"), "tbUartControl");
    columnLayout(tbUartControl);
    buttonAssertRTS = checkBox(tbUartControl, QStringLiteral("Assert RTS"), "buttonAssertRTS");
    buttonAssertDTR = checkBox(tbUartControl, QStringLiteral("Assert DTR"), "buttonAssertDTR");

    tbBoard = addGroup(pageTerminal, QStringLiteral("Display"), "tbBoard");
    // Narrower margins keep the Terminal page within the window's width with the third box.
    columnLayout(tbBoard)->setContentsMargins(4, 6, 4, 6);
    buttonLocalEcho = checkBox(tbBoard, QStringLiteral("Local Echo"), "buttonLocalEcho");
    buttonCRLF = checkBox(tbBoard, QStringLiteral("Use CR LF"), "buttonCRLF");
    buttonAnsiColours = checkBox(tbBoard, QStringLiteral("ANSI Colours"), "buttonAnsiColours");
    buttonTimeStamps = checkBox(tbBoard, QStringLiteral("Time Stamps"), "buttonTimeStamps");
    buttonAnsiColours->setToolTip(
        QStringLiteral("Colours in the text view; the Console page always has its own"));
    buttonTimeStamps->setToolTip(
        QStringLiteral("Stamps in the text and hex views; never on the Console page"));

    tbSettings = addGroup(pageTerminal, QStringLiteral("Configuration"), "tbSettings");
    rowLayout(tbSettings);
    buttonLoadSettings =
        largeButton(tbSettings, QStringLiteral("Load"), RibbonPicture::Load, "buttonLoadSettings");
    buttonSaveSettings =
        largeButton(tbSettings, QStringLiteral("Save"), RibbonPicture::Save, "buttonSaveSettings");

    pageEdit = addPage(tbPager, QStringLiteral("Edit"), "pageEdit");
    tbEdit = addGroup(pageEdit, QStringLiteral("Edit"), "tbEdit");
    rowLayout(tbEdit);
    buttonPaste = largeButton(tbEdit, QStringLiteral("Paste"), RibbonPicture::Paste, "buttonPaste");
    buttonCopy = largeButton(tbEdit, QStringLiteral("Copy"), RibbonPicture::Copy, "buttonCopy");
    buttonClear = largeButton(tbEdit, QStringLiteral("Clear"), RibbonPicture::Clear, "buttonClear");
    buttonHold = largeButton(tbEdit, QStringLiteral("Hold"), RibbonPicture::Hold, "buttonHold");
    // Stays down after a click until the next one, so its checked state can be read at any time,
    // unlike the plain buttons beside it.
    buttonHold->setCheckable(true);
    tbFind = addGroup(pageEdit, QStringLiteral("Find"), "tbFind");
    auto* findGrid = new QGridLayout(tbFind->body());
    findGrid->setContentsMargins(4, 6, 4, 2);
    findGrid->setSpacing(3);
    editFind = named(new QLineEdit(tbFind->body()), "editFind");
    editFind->setAccessibleName(QStringLiteral("Find"));
    editFind->setMinimumWidth(160);
    // The field spans both grid columns, so it is as wide as the two buttons under it together.
    findGrid->addWidget(editFind, 0, 0, 1, 2);
    buttonFindNext = smallButton(tbFind, QStringLiteral("Next"), "buttonFindNext");
    buttonFindPrevious = smallButton(tbFind, QStringLiteral("Previous"), "buttonFindPrevious");
    findGrid->addWidget(buttonFindNext, 1, 0);
    findGrid->addWidget(buttonFindPrevious, 1, 1);
    findGrid->setRowStretch(2, 1);

    pageBoard = addPage(tbPager, QStringLiteral("Board"), "pageBoard");
    tbBoardControl = addGroup(pageBoard, QStringLiteral("Control"), "tbBoardControl");
    // Neither radio button below is checked here, so the group shows no choice until code sets
    // one.
    columnLayout(tbBoardControl);
    // Siblings in one parent, so the two radio buttons exclude each other.
    buttonEnableUART = radioButton(tbBoardControl, QStringLiteral("Normal UART"), "buttonEnableUART");
    buttonEnableSPY = radioButton(tbBoardControl, QStringLiteral("SPY Mode"), "buttonEnableSPY");
    tbOutput = addGroup(pageBoard, QStringLiteral("Output"), "tbOutput");
    columnLayout(tbOutput);
    buttonAssertReset = checkBox(tbOutput, QStringLiteral("Assert RESET"), "buttonAssertReset");
    buttonAssertProg = checkBox(tbOutput, QStringLiteral("Assert PROG"), "buttonAssertProg");
    // The data channel's input lines and its break sit with the board's lines: the Terminal page
    // has no room left at the window's width.
    tbLines = addGroup(pageBoard, QStringLiteral("UART Lines"), "tbLines");
    // The layout is kept in a variable because its margins and spacing are changed right away: the
    // values of rowLayout suit large buttons, and this group holds a small one.
    QHBoxLayout* linesRow = rowLayout(tbLines);
    linesRow->setContentsMargins(8, 6, 8, 6);
    linesRow->setSpacing(12);
    lineSignals = named(new LineSignals(tbLines->body()), "lineSignals");
    linesRow->addWidget(lineSignals);
    buttonSendBreak = smallButton(tbLines, QStringLiteral("Send Break"), "buttonSendBreak");
    buttonSendBreak->setToolTip(QStringLiteral("Holds the line in break for a quarter of a second"));
    // A break can only be sent on an open line, and none is open while the window is being built.
    buttonSendBreak->setEnabled(false);
    linesRow->addWidget(buttonSendBreak);

    // Built in full like the other pages even though it starts out unreachable, so the pointers to
    // its controls are valid whether or not the page is ever shown.
    pageNextRelease = addPage(tbPager, QStringLiteral("Next Release"), "pageNextRelease");
    tbFile = addGroup(pageNextRelease, QStringLiteral("File"), "tbFile");
    rowLayout(tbFile);
    buttonSend = largeButton(tbFile, QStringLiteral("Send..."), RibbonPicture::Send, "buttonSend");
    buttonReceive =
        largeButton(tbFile, QStringLiteral("Receive..."), RibbonPicture::Receive, "buttonReceive");
    buttonLog = largeButton(tbFile, QStringLiteral("Log..."), RibbonPicture::Log, "buttonLog");
    // Sending, receiving and logging start disabled and have to be enabled by code. The Share
    // button is made after this loop and stays enabled.
    for (QToolButton* button : {buttonSend, buttonReceive, buttonLog})
        button->setEnabled(false);
    buttonShare = largeButton(tbFile, QStringLiteral("Share..."), RibbonPicture::Connect, "buttonShare");
    buttonShare->setToolTip(QStringLiteral("Offers the connection to other programs on a local socket"));
    // The group's body has a row layout, so the labelled fields get a widget with a grid of their
    // own, which joins the row as a single item to the right of the buttons.
    auto* pacing = named(new QWidget(tbFile->body()), "sendPacing");
    auto* pacingGrid = new QGridLayout(pacing);
    pacingGrid->setContentsMargins(6, 4, 2, 4);
    tbFile->body()->layout()->addWidget(pacing);
    // Captures by reference, which is fine because it is used only within this function. Like
    // comboBox, it hands out the label through a reference and returns the field.
    const auto delayField = [&](QLabel*& label, const QString& caption, const char* labelName,
                                const char* name, int row) {
        label = named(new QLabel(caption, pacing), labelName);
        auto* field = named(new QSpinBox(pacing), name);
        // The spin box keeps typed values within 0 to 10000 ms as well, so code that reads the
        // field needs no range check of its own; 0 means no pause.
        field->setRange(0, int(kMaxSendDelay.count()));
        field->setSuffix(QStringLiteral(" ms"));
        label->setBuddy(field);
        // The text field inside is named as the spin box's own.
        const QString accessibleName = QString(caption).remove(QLatin1Char(':'));
        field->setAccessibleName(accessibleName);
        // The inner field is found by its type and not through a public accessor, so the result is
        // tested before use.
        if (auto* text = field->findChild<QLineEdit*>())
            text->setAccessibleName(accessibleName);
        pacingGrid->addWidget(label, row, 0);
        pacingGrid->addWidget(field, row, 1);
        return field;
    };
    editSendLineDelay = delayField(labelSendLineDelay, QStringLiteral("Pause after each line:"),
                                   "labelSendLineDelay", "editSendLineDelay", 0);
    editSendCharDelay = delayField(labelSendCharDelay, QStringLiteral("Pause after each byte:"),
                                   "labelSendCharDelay", "editSendCharDelay", 1);
    labelFileProtocol = named(new QLabel(QStringLiteral("Protocol:"), pacing), "labelFileProtocol");
    listFileProtocol = named(new QComboBox(pacing), "listFileProtocol");
    // The first entry added to an empty list becomes the current one, so the protocol starts as
    // Raw. New entries belong at the end if code goes by position.
    listFileProtocol->addItems({QStringLiteral("Raw"), QStringLiteral("XMODEM"), QStringLiteral("XMODEM-1K"),
                                QStringLiteral("YMODEM")});
    listFileProtocol->setAccessibleName(QStringLiteral("Protocol"));
    labelFileProtocol->setBuddy(listFileProtocol);
    pacingGrid->addWidget(labelFileProtocol, 2, 0);
    pacingGrid->addWidget(listFileProtocol, 2, 1);
    tbPager->setPageReachable(pageNextRelease, false);

    // Connect-type popup on the arrow part of the Connect button.
    popupConnectType = named(new QMenu(window), "popupConnectType");
    connectTypeBoard = menuItem(popupConnectType, QStringLiteral("Quarn Board"), "connectTypeBoard");
    connectTypeTerminal = menuItem(popupConnectType, QStringLiteral("Terminal Only"), "connectTypeTerminal");
    // The two connect types are separate check marks with no action group between them, so
    // checking one does not clear the other; code that sets one has to clear the other itself.
    connectTypeBoard->setCheckable(true);
    connectTypeTerminal->setCheckable(true);
    popupConnectType->addSeparator();
    connectTypeReconnect =
        menuItem(popupConnectType, QStringLiteral("Reconnect When Back"), "connectTypeReconnect");
    connectTypeReconnect->setCheckable(true);
    popupConnectType->addSeparator();
    connectTypeAddPort = menuItem(popupConnectType, QStringLiteral("Add Port..."), "connectTypeAddPort");
    // setMenu does not take ownership; the menu belongs to the window.
    buttonConnect->setMenu(popupConnectType);

    // The button already has popupConnectType as its menu, so this list is not set on it and has
    // to be opened by code. Its Cancel row is added now, and dropdownConnectButtons keeps that
    // row's action so that entries can be inserted above it later.
    dropdownConnectMenu = named(new QMenu(window), "dropdownConnectMenu");
    dropdownConnectMenu->setMinimumWidth(kDropdownListWidth);
    dropdownConnectCancel = addMenuButton(dropdownConnectMenu, QStringLiteral("Cancel"),
                                          dropdownConnectButtons, "dropdownConnectCancel");
    DropdownButtonAccessible::attach(buttonConnect, dropdownConnectMenu);

    // Application button and menu.
    buttonBig = named(new QToolButton(tbPager), "buttonBig");
    buttonBig->setFixedSize(kApplicationButtonSize);
    buttonBig->setIcon(ribbonPicture(RibbonPicture::Application));
    // The button shows only a picture, so without this name a screen reader would have no text for
    // it.
    buttonBig->setAccessibleName(QStringLiteral("Application menu"));
    buttonBig->setIconSize(kLargePicture);
    buttonBig->setFocusPolicy(Qt::NoFocus);
    // A press anywhere on the button opens the menu, and the button's own action is not triggered,
    // so work belongs on the menu's entries.
    buttonBig->setPopupMode(QToolButton::InstantPopup);
    tbPager->setApplicationButton(buttonBig);

    menuButtonBig = named(new QMenu(window), "menuButtonBig");
    menuConnectQuarn = subMenu(menuButtonBig, QStringLiteral("Connect Quarn"), "menuConnectQuarn");
    // Added first, so entries appended to the submenu later stand below the heading; the same goes
    // for the UART submenu.
    addMenuHeading(menuConnectQuarn, QStringLiteral("Available Boards:"));
    menuConnectUart = subMenu(menuButtonBig, QStringLiteral("Connect UART"), "menuConnectUart");
    addMenuHeading(menuConnectUart, QStringLiteral("Available Devices:"));
    menuButtonBig->addSeparator();
    menuDisconnect = menuItem(menuButtonBig, QStringLiteral("Disconnect"), "menuDisconnect");
    menuConfiguration = subMenu(menuButtonBig, QStringLiteral("Configuration..."), "menuConfiguration");
    menuLoadSettings = menuItem(menuConfiguration, QStringLiteral("Load Settings..."), "menuLoadSettings");
    menuSaveSettings = menuItem(menuConfiguration, QStringLiteral("Save Settings..."), "menuSaveSettings");
    // Also divides the submenu: loading and saving stand above the heading, the presets below it.
    addMenuHeading(menuConfiguration, QStringLiteral("Preset Configurations"));
    menuPresetCtsRts =
        menuItem(menuConfiguration, QStringLiteral("UART 9600, 8, 1, N, CTS/RTS"), "menuPresetCtsRts");
    menuPresetNoFlowControl = menuItem(
        menuConfiguration, QStringLiteral("UART 4800, 8, 1, N, No Flow Control"), "menuPresetNoFlowControl");
    menuFilePage = menuItem(menuButtonBig, QStringLiteral("File Page"), "menuFilePage");
    menuFilePage->setCheckable(true);
    menuConsolePage = menuItem(menuButtonBig, QStringLiteral("Console Page"), "menuConsolePage");
    menuConsolePage->setCheckable(true);
    menuSendBar = menuItem(menuButtonBig, QStringLiteral("Send Bar"), "menuSendBar");
    menuSendBar->setCheckable(true);
    menuAbout = menuItem(menuButtonBig, QStringLiteral("About..."), "menuAbout");
    // Needed only because addMenuButton returns the row through a reference; nothing is inserted
    // above Exit afterwards, so it is not kept.
    QAction* exitRow = nullptr;
    // Comes after all other entries of the menu, which is what puts it at the bottom. A new entry
    // belongs above this call.
    menuButtonBigExit = addMenuButton(menuButtonBig, QStringLiteral("Exit"), exitRow, "menuButtonBigExit");
    for (QMenu* sub : {menuConnectQuarn, menuConnectUart, menuConfiguration})
        sub->setMinimumWidth(kApplicationSubMenuWidth);
    buttonBig->setMenu(menuButtonBig);
    DropdownButtonAccessible::attach(buttonBig, menuButtonBig);

    // Client area.
    tabPagerClient = named(new QTabWidget(central), "tabPagerClient");
    tabPagerClient->setTabPosition(QTabWidget::West);
    tabPagerClient->setMovable(false);
    memoText = addViewPage(tabPagerClient, tabPagerText, QStringLiteral("Text"), "tabPagerText", "memoText",
                           QStringLiteral("Received text"));
    memoHex = addViewPage(tabPagerClient, tabPagerHex, QStringLiteral("Hex"), "tabPagerHex", "memoHex",
                          QStringLiteral("Received hex"));
    new HiddenViewSizer({memoText, memoHex}, tabPagerClient);
    // The tabs are the only item with a stretch factor, so they take the height gained when the
    // window grows, and the ribbon and the send bar keep theirs.
    centralLayout->addWidget(tabPagerClient, 1);
    sendBar = named(new SendBar(central), "sendBar");
    // A hidden widget takes no room in a layout, so the views reach down to the status bar until
    // the send bar is shown.
    sendBar->hide();
    centralLayout->addWidget(sendBar);

    popupMemoTextContext = named(new QMenu(window), "popupMemoTextContext");
    Copy1 = menuItem(popupMemoTextContext, QStringLiteral("&Copy"), "Copy1");
    Paste1 = menuItem(popupMemoTextContext, QStringLiteral("&Paste"), "Paste1");
    // The shortcut letter is r because C already belongs to Copy; two entries with the same letter
    // would only be selected in turn, not run. The hex menu uses the same letter for the same
    // command.
    Clear1 = menuItem(popupMemoTextContext, QStringLiteral("Clea&r"), "Clear1");
    attachContextMenu(memoText, popupMemoTextContext);
    popupMemoHexContext = named(new QMenu(window), "popupMemoHexContext");
    MenuItem3 = menuItem(popupMemoHexContext, QStringLiteral("Clea&r"), "MenuItem3");
    attachContextMenu(memoHex, popupMemoHexContext);

    // Status bar.
    statusBar = named(new QStatusBar(window), "statusBar");
    statusBar->setFixedHeight(kStatusBarHeight);
    // Captions and values alternate, so a caption at an even index i has its value at i + 1:
    // "Board Control:" is 2 and its value 3. The loop below runs over statusPanels and indexes
    // this array, so the two have to keep the same length.
    const std::array<QString, 6> panelTexts = {QStringLiteral("Terminal:"),      QString(),
                                               QStringLiteral("Board Control:"), QString(),
                                               QStringLiteral("File:"),          QString()};
    for (std::size_t i = 0; i < statusPanels.size(); ++i) {
        // Even positions are captions and odd ones values, which matches the order of the texts
        // above.
        const auto role = i % 2 == 0 ? StatusPanel::Role::Caption : StatusPanel::Role::Value;
        statusPanels[i] = new StatusPanel(role, panelTexts[i], statusBar);
        statusPanels[i]->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        statusBar->addWidget(statusPanels[i]);
    }
    statusShare = named(new QLabel(statusBar), "statusShare");
    // Without this a QLabel guesses the format and would render text that looks like markup; here
    // the text is shown as it is.
    statusShare->setTextFormat(Qt::PlainText);
    statusBar->addWidget(statusShare);
    statusShare->hide();
    statusHold = named(new QLabel(statusBar), "statusHold");
    statusBar->addWidget(statusHold);
    statusHold->hide();
    // Panels 4 and 5 are the "File:" caption and its value, which start greyed out as a pair and
    // should be enabled as a pair.
    statusPanels[4]->setEnabled(false);
    statusPanels[5]->setEnabled(false);
    sendProgress = named(new QProgressBar(statusBar), "sendProgress");
    // The bar counts in percent, so an amount in bytes has to be scaled before it is set; a
    // QProgressBar holds an int, which a byte count above 2 GiB would not fit.
    sendProgress->setRange(0, 100);
    sendProgress->setMaximumWidth(120);
    sendProgress->hide();
    statusBar->addWidget(sendProgress);
    window->setStatusBar(statusBar);

    // Dialogs.
    const QStringList settingsFilters = {QStringLiteral("QuarnBoard Settings (*.quarn)"),
                                         QStringLiteral("All Files (*.*)")};
    // The dialogs are described here by value, and none is opened. Loading and saving share one
    // filter list, so a file saved under the settings filter is also listed when loading.
    loadSettingsDialog = {QFileDialog::AcceptOpen, QStringLiteral("Load Settings"), settingsFilters, 0,
                          QStringLiteral("quarn")};
    saveSettingsDialog = {QFileDialog::AcceptSave, QStringLiteral("Save Settings"), settingsFilters, 0,
                          QStringLiteral("quarn")};
    sendFileDialog = {QFileDialog::AcceptOpen,
                      QStringLiteral("Send File"),
                      {QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*.*)")},
                      1,
                      QString()};
    receiveFileDialog = {QFileDialog::AcceptSave,
                         QStringLiteral("Receive File"),
                         {QStringLiteral("Text File (*.txt)"), QStringLiteral("All Files (*.*)")},
                         1,
                         QString()};
    // Takes a folder and so has no file filters: in a YMODEM batch the names of the files come
    // from the sender.
    receiveFolderDialog = {
        QFileDialog::AcceptOpen, QStringLiteral("Receive into Folder"), {}, 0, QString(), true};
    logFileDialog = {QFileDialog::AcceptSave,
                     QStringLiteral("Log File"),
                     {QStringLiteral("QuarnBoard Log File (*.quarnlog)"), QStringLiteral("All Files (*.*)")},
                     0,
                     QStringLiteral("quarnlog")};

    Timer1 = named(new QTimer(window), "Timer1");
    // Gives 10 ms, the larger of the two. The timer is only set up here and not started.
    Timer1->setInterval(std::max(kTimerInterval, kUiTimerFloor));
    // Qt's default coarse timers may be off by up to 5 percent; a precise one keeps to the
    // millisecond as far as the system allows.
    Timer1->setTimerType(Qt::PreciseTimer);
    // Started only while a lost device is awaited.
    timerReconnect = named(new QTimer(window), "timerReconnect");
    // Not a single shot, so it looks again every 500 ms until it is stopped, which has to happen
    // once the device is back or no longer awaited.
    timerReconnect->setInterval(kReconnectLookInterval);
    // Started when more bytes wait while the views are held.
    timerHoldStatus = named(new QTimer(window), "timerHoldStatus");
    // Fires once per start, so nothing runs while no bytes come in. Calling start() while it is
    // running begins the 100 ms anew, so a caller that does this for each block would put the
    // update off for as long as blocks keep coming; testing isActive() first avoids that.
    timerHoldStatus->setSingleShot(true);
    timerHoldStatus->setInterval(kHoldStatusInterval);
}
