// SPDX-License-Identifier: MIT
#ifndef FORMQUARNUI_H
#define FORMQUARNUI_H

#include "FileDialogDefinition.h"
#include "StatusNotice.h"
#include "StatusPanel.h"

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;
class LineSignals;
class RibbonGroup;
class RibbonPager;
class SendBar;
class TerminalView;

// The window's definition: every control with its start properties, as a form designer holds it.
// The window owns the widgets through Qt's parent chain; these are non-owning pointers. No
// handler is bound here. The office look lives in one style sheet (RibbonStyle) instead of
// styler objects.
class FormquarnUi {
public:
    void setupUi(QMainWindow* window);
    // The caption shown above a sub-list; menus built at run time use it too.
    static void addMenuHeading(QMenu* menu, const QString& text);

    RibbonPager* tbPager = nullptr;
    QStatusBar* statusBar = nullptr;
    QMenu* menuButtonBig = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* timerReconnect = nullptr;
    QTimer* timerHoldStatus = nullptr;
    QWidget* pageTerminal = nullptr;
    RibbonGroup* tbUartSettings = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* cbUartBaud = nullptr;
    QComboBox* cbUartFlowControl = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cbUartDataBits = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cbUartParity = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* cbUartStopBits = nullptr;
    QLabel* Label4 = nullptr;
    TerminalView* memoText = nullptr;
    QMenu* popupMemoTextContext = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* Clear1 = nullptr;
    RibbonGroup* tbUartControl = nullptr;
    QCheckBox* buttonAssertDTR = nullptr;
    QCheckBox* buttonAssertRTS = nullptr;
    QToolButton* buttonBig = nullptr;
    QTabWidget* tabPagerClient = nullptr;
    QWidget* tabPagerText = nullptr;
    QWidget* tabPagerHex = nullptr;
    TerminalView* memoHex = nullptr;
    QMenu* popupMemoHexContext = nullptr;
    QAction* MenuItem3 = nullptr;
    QToolButton* buttonConnect = nullptr;
    RibbonGroup* tbConnection = nullptr;
    QMenu* dropdownConnectMenu = nullptr;
    QMenu* popupConnectType = nullptr;
    QAction* connectTypeBoard = nullptr;
    QAction* connectTypeTerminal = nullptr;
    QAction* connectTypeReconnect = nullptr;
    QAction* connectTypeAddPort = nullptr;
    QToolButton* buttonDisconnect = nullptr;
    QCheckBox* buttonCRLF = nullptr;
    QCheckBox* buttonAnsiColours = nullptr;
    QCheckBox* buttonTimeStamps = nullptr;
    QWidget* pageEdit = nullptr;
    RibbonGroup* tbEdit = nullptr;
    RibbonGroup* tbFile = nullptr;
    QToolButton* buttonPaste = nullptr;
    QToolButton* buttonCopy = nullptr;
    QToolButton* buttonClear = nullptr;
    QToolButton* buttonHold = nullptr;
    RibbonGroup* tbFind = nullptr;
    QLineEdit* editFind = nullptr;
    QToolButton* buttonFindNext = nullptr;
    QToolButton* buttonFindPrevious = nullptr;
    QToolButton* buttonReceive = nullptr;
    QToolButton* buttonSend = nullptr;
    QToolButton* buttonLog = nullptr;
    // "Share..." while not sharing, "Stop" while shared.
    QToolButton* buttonShare = nullptr;
    QToolButton* buttonSaveSettings = nullptr;
    FileDialogDefinition loadSettingsDialog;
    FileDialogDefinition saveSettingsDialog;
    RibbonGroup* tbSettings = nullptr;
    QToolButton* buttonLoadSettings = nullptr;
    FileDialogDefinition sendFileDialog;
    FileDialogDefinition receiveFileDialog;
    // YMODEM's Receive: the folder the batch's files go to.
    FileDialogDefinition receiveFolderDialog;
    FileDialogDefinition logFileDialog;
    QWidget* pageBoard = nullptr;
    RibbonGroup* tbBoardControl = nullptr;
    QCheckBox* buttonAssertProg = nullptr;
    QCheckBox* buttonAssertReset = nullptr;
    QRadioButton* buttonEnableUART = nullptr;
    QRadioButton* buttonEnableSPY = nullptr;
    RibbonGroup* tbBoard = nullptr;
    QCheckBox* buttonLocalEcho = nullptr;
    RibbonGroup* tbOutput = nullptr;
    // The data channel's input lines and its break.
    RibbonGroup* tbLines = nullptr;
    LineSignals* lineSignals = nullptr;
    QToolButton* buttonSendBreak = nullptr;
    QWidget* pageNextRelease = nullptr;
    // Pacing of a sent file, beside the file buttons.
    QLabel* labelSendLineDelay = nullptr;
    QSpinBox* editSendLineDelay = nullptr;
    // Raw, XMODEM, XMODEM-1K, YMODEM, in the order of FileProtocol.
    QLabel* labelFileProtocol = nullptr;
    QComboBox* listFileProtocol = nullptr;
    QLabel* labelSendCharDelay = nullptr;
    QSpinBox* editSendCharDelay = nullptr;

    // Under the client tab pager while "Send Bar" is ticked.
    SendBar* sendBar = nullptr;

    // The status bar's six panels: "Terminal:", terminal state, "Board Control:", board state,
    // "File:" and file name (the last two drawn disabled).
    std::array<StatusPanel*, 6> statusPanels{};
    // Shown for a while after the device refused a setting: which and why.
    StatusNotice* statusNotice = nullptr;
    // Shown only while shared: how many clients are connected; the address in its tool tip.
    QLabel* statusShare = nullptr;
    // Shown only while the views are held: how many bytes wait.
    QLabel* statusHold = nullptr;
    // How much of a sent file the device has taken; shown only while a file is sent.
    QProgressBar* sendProgress = nullptr;

    // Entries of the application menu. The two connect sub-menus start with their heading; the
    // entries built at run time follow it.
    QMenu* menuConnectQuarn = nullptr;
    QMenu* menuConnectUart = nullptr;
    QAction* menuDisconnect = nullptr;
    QMenu* menuConfiguration = nullptr;
    QAction* menuLoadSettings = nullptr;
    QAction* menuSaveSettings = nullptr;
    QAction* menuPresetCtsRts = nullptr;
    QAction* menuPresetNoFlowControl = nullptr;
    // Shows the File page and lets data move through its streams.
    QAction* menuFilePage = nullptr;
    QAction* menuConsolePage = nullptr;
    // Shows the send bar under the views.
    QAction* menuSendBar = nullptr;
    QAction* menuAbout = nullptr;
    QPushButton* menuButtonBigExit = nullptr;

    // The device drop-down's button row; entries built at run time go before it.
    QAction* dropdownConnectButtons = nullptr;
    QPushButton* dropdownConnectCancel = nullptr;
};

#endif
