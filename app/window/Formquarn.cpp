// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "BreakHold.h"
#include "ClickableSubMenus.h"
#include "CommandLineOptions.h"
#include "Connection.h"
#include "ConsolePage.h"
#include "FileStreams.h"
#include "FormquarnUi.h"
#include "LineSignals.h"
#include "LineWatch.h"
#include "OutsideText.h"
#include "QuarnApplication.h"
#include "ReceiveRoute.h"
#include "RibbonPager.h"
#include "SendBar.h"
#include "SendPath.h"
#include "SendPathOutlet.h"
#include "SettingRefusals.h"
#include "ShareSession.h"
#include "TerminalRenderer.h"
#include "TerminalView.h"
#include "TransferWorkers.h"
#include "UnixSignalNotifier.h"
#include "version.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <csignal>

TForm1::TForm1(QWidget* parent) : TForm1(CommandLineOptions(QCoreApplication::arguments()), parent) {}

TForm1::TForm1(const CommandLineOptions& options, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<FormquarnUi>()), lineWatch(std::make_unique<LineWatch>()),
      breakHold(std::make_unique<BreakHold>([this](bool on) { return uartTerminal.SetBreak(on ? 1 : 0); }))
{
    ui->setupUi(this);
    render = std::make_unique<TerminalRenderer>(*ui->memoText, *ui->memoHex, useCrLf, readClock);
    sendPath = std::make_unique<SendPath>();
    sendBarOutlet = std::make_unique<SendPathOutlet>(*sendPath, [this](const QByteArray& bytes) {
        if (localEcho)
            render->echoPaste(QString::fromUtf8(bytes));
        render->showEnd();
    });
    receiveRoute = std::make_unique<ReceiveRoute>(*render);
    files = std::make_unique<FileStreams>(sendFile, receiveFile, logFile, *sendPath, *receiveRoute, useCrLf);
    // The files take each block before the views, so nothing that holds the views back delays them.
    receiveRoute->addTap(*files);
    share = std::make_unique<ShareSession>(*sendPath, outThread, *render, localEcho);
    receiveRoute->addTap(*share);
    releaseSignals = std::make_unique<UnixSignalNotifier>(QList<int>{SIGUSR1, SIGUSR2});
    console = std::make_unique<ConsolePage>(*ui->tabPagerClient, QList<QWidget*>{ui->memoText, ui->memoHex},
                                            useCrLf, localEcho);
    receiveRoute->addTap(*console);
    transferWorkers = std::make_unique<TransferWorkers>(
        uartTerminal, inThread, outThread, this, [this](const ReceivedBlock& block) { ReceiveBlock(block); },
        readClock, [this] { ShowCurrentFailure(); });
    connection = std::make_unique<Connection>(
        uartTerminal, uartBoard, uartList, terminalOnly, *ui->Timer1, *ui->timerReconnect,
        Connection::Steps{
            [this] { ApplyUartSettings(); },
            [this](const QString& description) {
                setWindowTitle(description);
                ui->tbPager->setCaption(windowTitle());
                StartThreads();
                StartLineWatch();
            },
            [this] { SetBoardControlsEnabled(false); },
            [this] {
                ui->buttonEnableSPY->setEnabled(true);
                ui->buttonEnableUART->setEnabled(true);
                UpdateBoardControl();
            },
            [this] {
                const bool workersRan = !outThread.isNull();
                files->cancelTransfer();
                StopLineWatch();
                StopThreads();
                return workersRan;
            },
            [this](bool workersRan) {
                // The rest of a file being sent is not for the next connection, nor a transfer's.
                if (workersRan) {
                    StopFileStream(FileKind::Send);
                    if (files->isTransferring())
                        StopFileStream(FileKind::Receive);
                }
                render->restartColours();
                RestartLogEscapes();
            },
            [this] { return ui->connectTypeReconnect->isChecked(); }, [this] { ShowConnectType(); },
            [this] { return UpdateStatusBar(); }, [this] { return files->anyOpen(); },
            [this](const CUart& channel, std::uint32_t index) { return DeviceCaption(channel, index); },
            &TForm1::IsBoardEntry});

    // Event table.
    connect(ui->menuButtonBigExit, &QPushButton::clicked, this, &TForm1::menuButtonBigButtons0Click);
    connect(ui->menuAbout, &QAction::triggered, this, &TForm1::menuButtonBigMenuItems4Click);
    connect(ui->menuFilePage, &QAction::triggered, this, &TForm1::menuFilePageClick);
    connect(ui->menuConsolePage, &QAction::triggered, this, &TForm1::menuConsolePageClick);
    connect(console.get(), &ConsolePage::sending, this, &TForm1::ConsoleSend);
    connect(ui->menuSendBar, &QAction::triggered, this, &TForm1::menuSendBarClick);
    // The application button opens its menu itself; the connect lists are refilled just before.
    connect(ui->menuButtonBig, &QMenu::aboutToShow, this, &TForm1::buttonBigClick);
    connect(ui->buttonConnect, &QToolButton::clicked, this, &TForm1::buttonConnectClick);
    connect(ui->connectTypeBoard, &QAction::triggered, this, &TForm1::connectTypeBoardClick);
    connect(ui->connectTypeTerminal, &QAction::triggered, this, &TForm1::connectTypeTerminalClick);
    connect(ui->connectTypeReconnect, &QAction::triggered, this, &TForm1::connectTypeReconnectClick);
    connect(ui->connectTypeAddPort, &QAction::triggered, this, &TForm1::connectTypeAddPortClick);
    new ClickableSubMenus(ui->dropdownConnectMenu);
    connect(ui->buttonDisconnect, &QToolButton::clicked, this, &TForm1::buttonDisconnectClick);
    connect(ui->menuDisconnect, &QAction::triggered, this, &TForm1::menuButtonBigDisconnect);
    connect(ui->Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    // The timer may rest; a lost device must still be noticed on its next tick.
    connect(transferWorkers.get(), &TransferWorkers::channelClosed, connection.get(), &Connection::wakeTimer,
            Qt::QueuedConnection);
    connect(connection.get(), &Connection::connecting, this, &TForm1::ShowConnected);
    connect(connection.get(), &Connection::connected, this, &TForm1::ShowConnected);
    connect(connection.get(), &Connection::failed, this, &TForm1::ShowConnected);
    connect(connection.get(), &Connection::disconnected, this, &TForm1::ShowDisconnected);
    connect(connection.get(), &Connection::ending, files.get(), &FileStreams::cutSend);
    connect(connection.get(), &Connection::waitEnded, this, &TForm1::UpdateStatusBar);
    connect(new SettingRefusals(uartTerminal, this), &SettingRefusals::refused, ui->statusNotice,
            &StatusNotice::showNotice);
    // A reconnect applies the settings, whose baud text may be no number.
    connect(ui->timerReconnect, &QTimer::timeout, this, ShowingFailure([this] { timerReconnectTimer(); }));
    // Text changes, so typing into the baud box applies each edit; clicks, so setting a box from
    // code runs no handler.
    connect(ui->cbUartBaud, &QComboBox::currentTextChanged, this,
            ShowingFailure([this] { cbUartBaudTextChanged(); }));
    // A picked entry, or Enter on a typed rate, ends the edit and gives the keyboard back.
    connect(ui->cbUartBaud, &QComboBox::activated, this, &TForm1::FocusActiveView);
    connect(ui->cbUartBaud->lineEdit(), &QLineEdit::returnPressed, this, &TForm1::FocusActiveView);
    connect(ui->cbUartFlowControl, &QComboBox::currentTextChanged, this, &TForm1::onButtonUartChangeFlow);
    connect(ui->cbUartParity, &QComboBox::currentTextChanged, this, &TForm1::onButtonUartChangeParity);
    connect(ui->cbUartDataBits, &QComboBox::currentTextChanged, this, &TForm1::onButtonUartChangeDataBits);
    connect(ui->cbUartStopBits, &QComboBox::currentTextChanged, this, &TForm1::onButtonUartChangeStopBits);
    connect(ui->buttonAssertRTS, &QCheckBox::clicked, this, &TForm1::onButtonUartAssertRTS);
    connect(ui->buttonAssertDTR, &QCheckBox::clicked, this, &TForm1::onButtonUartAssertDTR);
    connect(lineWatch.get(), &LineWatch::seen, ui->lineSignals, &LineSignals::showLook);
    connect(ui->buttonSendBreak, &QToolButton::clicked, this, &TForm1::buttonSendBreakClick);
    connect(breakHold.get(), &BreakHold::heldChanged, this,
            [this](bool held) { ui->buttonSendBreak->setEnabled(!held && lineWatch->isWatching()); });
    connect(ui->buttonLocalEcho, &QCheckBox::clicked, this, &TForm1::onButtonDisplayLocalEcho);
    connect(ui->buttonCRLF, &QCheckBox::clicked, this, &TForm1::onButtonDisplayCRLF);
    connect(ui->buttonAnsiColours, &QCheckBox::clicked, this, &TForm1::onButtonDisplayAnsiColours);
    connect(ui->buttonTimeStamps, &QCheckBox::clicked, this, &TForm1::onButtonDisplayTimeStamps);
    connect(ui->menuPresetCtsRts, &QAction::triggered, this, &TForm1::menuButtonBigMenuItems3SubItems2Click);
    connect(ui->menuPresetNoFlowControl, &QAction::triggered, this,
            &TForm1::menuButtonBigMenuItems3SubItems3Click);
    connect(ui->buttonEnableUART, &QRadioButton::clicked, this, &TForm1::onButtonBoardChange);
    connect(ui->buttonEnableSPY, &QRadioButton::clicked, this, &TForm1::onButtonBoardChange);
    connect(ui->buttonAssertReset, &QCheckBox::clicked, this, &TForm1::onButtonBoardChange);
    connect(ui->buttonAssertProg, &QCheckBox::clicked, this, &TForm1::onButtonBoardChange);
    connect(ui->buttonSend, &QToolButton::clicked, this, ShowingFailure([this] { buttonSendClick(); }));
    connect(ui->buttonReceive, &QToolButton::clicked, this,
            ShowingFailure([this] { buttonReceiveClick(); }));
    connect(ui->buttonLog, &QToolButton::clicked, this, ShowingFailure([this] { buttonLogClick(); }));
    connect(ui->buttonLoadSettings, &QToolButton::clicked, this,
            ShowingFailure([this] { buttonLoadSettingsClick(); }));
    connect(ui->buttonSaveSettings, &QToolButton::clicked, this, &TForm1::buttonSaveSettingsClick);
    connect(ui->menuLoadSettings, &QAction::triggered, this,
            ShowingFailure([this] { menuButtonBigMenuItems2SubItems0Click(); }));
    connect(ui->menuSaveSettings, &QAction::triggered, this, &TForm1::menuButtonBigMenuItems2SubItems1Click);
    connect(ui->memoText, &TerminalView::keyPress, this, &TForm1::memoTextKeyPress);
    connect(ui->memoHex, &TerminalView::keyPress, this, &TForm1::memoHexKeyPress);
    connect(ui->buttonPaste, &QToolButton::clicked, this, &TForm1::buttonPasteClick);
    connect(ui->buttonCopy, &QToolButton::clicked, this, &TForm1::buttonCopyClick);
    connect(ui->buttonClear, &QToolButton::clicked, this, &TForm1::buttonClearClick);
    connect(ui->Copy1, &QAction::triggered, this, &TForm1::onPopupMemoCopy);
    connect(ui->Paste1, &QAction::triggered, this, &TForm1::onPopupMemoPaste);
    connect(ui->Clear1, &QAction::triggered, this, &TForm1::onPopupMemoClear);
    connect(ui->MenuItem3, &QAction::triggered, this, &TForm1::onPopupMemoClear);
    connect(ui->buttonHold, &QToolButton::toggled, this, &TForm1::buttonHoldToggled);
    connect(ui->timerHoldStatus, &QTimer::timeout, this, &TForm1::UpdateHoldStatus);
    // A flood queues thousands of blocks a second; the count is shown at a reader's pace.
    connect(render.get(), &TerminalRenderer::held, ui->timerHoldStatus, [this] {
        if (!ui->timerHoldStatus->isActive())
            ui->timerHoldStatus->start();
    });
    connect(files.get(), &FileStreams::stopNeeded, this, &TForm1::StopFileStream);
    connect(files.get(), &FileStreams::notice, render.get(), &TerminalRenderer::notice);
    connect(ui->buttonFindNext, &QToolButton::clicked, this, &TForm1::buttonFindNextClick);
    connect(ui->buttonFindPrevious, &QToolButton::clicked, this, &TForm1::buttonFindPreviousClick);
    connect(ui->editFind, &QLineEdit::returnPressed, this, &TForm1::buttonFindNextClick);
    connect(ui->editFind, &QLineEdit::textEdited, this, &TForm1::editFindEdited);
    // Ctrl+F is a control code for the device; F3 finds while a view has the keyboard.
    for (TerminalView* view : {ui->memoText, ui->memoHex}) {
        for (const auto& [key, find] :
             {std::pair{QKeySequence(Qt::Key_F3), &TForm1::buttonFindNextClick},
              std::pair{QKeySequence(Qt::SHIFT | Qt::Key_F3), &TForm1::buttonFindPreviousClick}}) {
            auto* shortcut = new QShortcut(key, view);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, find);
        }
    }

    connect(ui->buttonShare, &QToolButton::clicked, this, &TForm1::buttonShareClick);
    connect(share.get(), &ShareSession::changed, this, &TForm1::ShowShareState);
    // A connect applies the settings, whose baud text may be no number.
    connect(releaseSignals.get(), &UnixSignalNotifier::raised, this, [this](int number) {
        ShowingFailure(
            [this, number] { number == SIGUSR1 ? connection->release() : connection->resume(); })();
    });

    ShowStartState();
    // Only the controls are set: no device is open yet, the next connect applies them.
    if (const std::optional<QString>& file = options.settingsFile())
        LoadSettingsFile(*file);
}

void TForm1::ActOnOptions(const CommandLineOptions& options)
{
    if ((options.logFile() || options.share()) && !ui->menuFilePage->isChecked())
        ui->menuFilePage->trigger();
    if (const std::optional<QString>& log = options.logFile())
        ShowingFailure([this, log] { ToggleFileStream(FileKind::Log, *log); })();
    if (options.share() && !share->start(options.share()->text())) {
        CommandLineOptions::complain(share->errorString());
        ShowError(share->errorString());
    }
    if (const std::optional<QString>& name = options.connectName()) {
        bool named = true;
        ShowingFailure([&] {
            named = connection->connectNamed(
                *name, [this](const QString& port) { return addedPorts.add(uartList, port) == ZU_OK; });
        })();
        if (!named)
            CommandLineOptions::complain(connection->idleText());
    }
    if (options.console())
        ShowConsolePage();
}

TForm1::~TForm1() = default;

void TForm1::ShowStartState()
{
    // The channels are members, constructed before the window's body in declaration order.
    ui->memoText->clear();
    ui->memoHex->clear();
    ui->tbPager->setCurrentPage(ui->pageTerminal);
    ui->tabPagerClient->setCurrentWidget(ui->tabPagerText);
    ui->connectTypeBoard->setChecked(true);
    ui->connectTypeTerminal->setChecked(false);
    ui->buttonDisconnect->hide();
    ui->buttonConnect->show();
    // setChecked emits no clicked(), so none of the boxes' click handlers runs here.
    ui->buttonAssertRTS->setChecked(false);
    ui->buttonAssertDTR->setChecked(false);
    ui->buttonCRLF->setChecked(false);
    ui->buttonLocalEcho->setChecked(true);
    ui->buttonAnsiColours->setChecked(false);
    ui->buttonTimeStamps->setChecked(false);
    ui->buttonEnableUART->setChecked(true);
    SetBoardControlsEnabled(true);
    terminalOnly = 0;
    receiveFile.reset();
    sendFile.reset();
    logFile.reset();
    ui->Timer1->start();
}

std::function<void()> TForm1::ShowingFailure(std::function<void()> handler)
{
    return [this, handler = std::move(handler)] {
        try {
            handler();
        } catch (...) {
            ShowCurrentFailure();
        }
    };
}

void TForm1::ShowError(const QString& text)
{
    // Its messages name files, ports and devices.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Error"), OutsideText::shownMessage(text),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TForm1::ShowCurrentFailure()
{
    QuarnApplication::showCurrentFailure();
    // The handler stopped part way, maybe past a change that its own refresh would have shown.
    connection->wakeTimer();
}

void TForm1::menuButtonBigButtons0Click()
{
    close();
}

void TForm1::menuButtonBigMenuItems4Click()
{
    const std::unique_ptr<char[]> text = GetVersionText();
    if (!text)
        return;
    // No owner and not modal, so the window stays usable while the box is open; the handler
    // still waits for the box to close.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("About..."), QString::fromLocal8Bit(text.get()),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec();
}
