// SPDX-License-Identifier: MIT
#ifndef FORMQUARN_H
#define FORMQUARN_H

#include "AddedPorts.h"
#include "Uart.h"

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class FormquarnUi;
struct FileDialogDefinition;
class BreakHold;
class CommandLineOptions;
class Connection;
class ConsolePage;
class FileStreams;
class LineWatch;
class QAction;
class QFile;
class QMenu;
class ReceiveRoute;
class SendPath;
class SendPathOutlet;
class ShareSession;
class TerminalRenderer;
class TInThread;
class TOutThread;
class TransferWorkers;
class UnixSignalNotifier;
struct ReceivedBlock;
enum class FileKind;

// The main window. Its controls live in FormquarnUi (the window's definition); the handlers and
// the operations behind them are spread over the Formquarn_*.cpp files by subject.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The settings file of the application's own arguments, if they name one.
    explicit TForm1(QWidget* parent = nullptr);
    // Loads the settings file the options name; the other options act in ActOnOptions.
    explicit TForm1(const CommandLineOptions& options, QWidget* parent = nullptr);
    // Once the window shows: --log, --share, --connect and --console, in this order.
    void ActOnOptions(const CommandLineOptions& options);
    ~TForm1() override;

    const std::unique_ptr<FormquarnUi> ui;

    // State record.
    int terminalOnly = 0;
    QPointer<TInThread> inThread;
    QPointer<TOutThread> outThread;
    CUart uartTerminal;
    CUart uartBoard;
    CUart uartList;
    int useCrLf = 0;
    int localEcho = 0;
    std::unique_ptr<QFile> logFile;
    std::unique_ptr<QFile> receiveFile;
    std::unique_ptr<QFile> sendFile;
    AddedPorts addedPorts;
    // When each received block was read; tests put their own clock here before connecting.
    std::function<std::chrono::system_clock::time_point()> readClock = &std::chrono::system_clock::now;
    // What received and echoed bytes do to the views, "Hold" included.
    std::unique_ptr<TerminalRenderer> render;
    // The "Console Page" and its terminal.
    std::unique_ptr<ConsolePage> console;

    // Application shell (Formquarn.cpp).
    void menuButtonBigButtons0Click();
    void menuButtonBigMenuItems4Click();

    // Terminal rendering and the data path (Formquarn_render.cpp).
    // Every received block comes here first, on the UI thread: the files take it, then the views.
    void ReceiveBlock(const ReceivedBlock& block);
    // Bytes read now, or at readAt.
    void DisplayReceived(const std::uint8_t* bytes, std::int32_t count);
    void DisplayReceived(const std::uint8_t* bytes, std::int32_t count,
                         std::chrono::system_clock::time_point readAt);
    void DisplayEcho(std::uint8_t byte);
    void AppendByte(std::uint8_t byte);
    void menuConsolePageClick();
    // Turns the console page on and brings it on top ("--console").
    void ShowConsolePage();
    // The console's keys, pastes and answers, while connected.
    void ConsoleSend(const QByteArray& bytes);

    // Hold (Formquarn_render.cpp): while "Hold" is down, what would change the views waits.
    void buttonHoldToggled(bool down);
    void UpdateHoldStatus();

    // Find (Formquarn_input.cpp).
    void buttonFindNextClick();
    void buttonFindPreviousClick();
    void editFindEdited();

    // Transfer threads (Formquarn_render.cpp).
    void StartThreads();
    void StopThreads();

    // Keyboard and clipboard input (Formquarn_input.cpp).
    void memoTextKeyPress(QChar key);
    void memoHexKeyPress(QChar key);
    void buttonPasteClick();
    void buttonCopyClick();
    void buttonClearClick();
    void onPopupMemoCopy();
    void onPopupMemoPaste();
    void onPopupMemoClear();
    void FocusActiveView();
    // Typed or pasted bytes, behind those not yet sent.
    void SendBytes(const QByteArray& bytes);

    // Device menus (Formquarn_menus.cpp).
    void connectTypeBoardClick();
    void connectTypeTerminalClick();
    void buttonBigClick();
    void buttonConnectClick();
    QString DeviceCaption(const CUart& channel, std::uint32_t index) const;
    QString BoardCaption(const CUart& channel, std::uint32_t index) const;
    static bool IsBoardEntry(const CUart& channel, std::uint32_t index);
    void FillBoardSubItems(QMenu* subEntries, std::uint32_t count);
    void FillUartSubItems(QMenu* subEntries, std::uint32_t count);
    void FillConnectMenu(QMenu* entries);
    // Sets the connect-type check marks from terminalOnly.
    void ShowConnectType();

    // Connect and disconnect (Formquarn_connect.cpp).
    void menuButtonBigMenuSubItemClick(const QAction* entry);
    void menuConnectPopupItemClick(const QAction* entry);
    void buttonDisconnectClick();
    void menuButtonBigDisconnect();
    void Timer1Timer();
    // Reconnect when the lost device comes back.
    void connectTypeReconnectClick();
    void timerReconnectTimer();

    // Ports added at run time (Formquarn_menus.cpp).
    void connectTypeAddPortClick();
    // Adds the comma-separated port names; a box tells why when the library refuses them.
    void AddPorts(const QString& names);

    // Status bar and file controls (Formquarn_status.cpp).
    // True when every panel was rebuilt.
    bool UpdateStatusBar();
    void buttonSendClick();
    void buttonReceiveClick();
    void buttonLogClick();
    QString RunFileDialog(const FileDialogDefinition& definition);
    std::int32_t statusCalls = 0;
    void ShowSendProgress();

    // File page and its streams (Formquarn_status.cpp).
    void menuFilePageClick();
    // "Share..." and "Stop"; the status panel and the caption follow the share.
    void buttonShareClick();
    void ShowShareState();
    std::unique_ptr<ShareSession> share;
    // Asks where to share, empty when cancelled; tests put their own answer here.
    std::function<QString()> chooseShareAddress = [this] { return AskShareAddress(); };
    QString AskShareAddress();
    // The send bar under the views (Formquarn_input.cpp).
    void menuSendBarClick();
    // As "Stop" does; nothing when the stream is not open.
    void StopFileStream(FileKind kind);
    // Asks for a file name, empty when cancelled; tests put their own choice here.
    std::function<QString(const FileDialogDefinition&)> chooseFile =
        [this](const FileDialogDefinition& definition) { return RunFileDialog(definition); };

    // Board control lines (Formquarn_board.cpp).
    void onButtonBoardChange();
    void UpdateBoardControl();
    void SetBoardControlsEnabled(bool enabled);

    // Input lines and break (Formquarn_board.cpp).
    void buttonSendBreakClick();
    void StartLineWatch();
    void StopLineWatch();

    // Serial settings and presets (Formquarn_settings.cpp).
    void onButtonUartChangeBaud();
    void cbUartBaudTextChanged();
    void onButtonUartChangeFlow();
    void onButtonUartChangeDataBits();
    void onButtonUartChangeStopBits();
    void onButtonUartChangeParity();
    void onButtonUartAssertRTS();
    void onButtonUartAssertDTR();
    void onButtonDisplayCRLF();
    void onButtonDisplayLocalEcho();
    void onButtonDisplayAnsiColours();
    void onButtonDisplayTimeStamps();
    void ApplyUartSettings();
    void ApplyAllSettings();
    void menuButtonBigMenuItems3SubItems2Click();
    void menuButtonBigMenuItems3SubItems3Click();
    void ApplyPreset(std::int32_t rate, int flowCode, bool crLf);

    // Settings file (Formquarn_settingsfile.cpp).
    void LoadSettingsFile(const QString& path);
    void SaveSettingsFile(const QString& path);
    void buttonLoadSettingsClick();
    void buttonSaveSettingsClick();
    void menuButtonBigMenuItems2SubItems0Click();
    void menuButtonBigMenuItems2SubItems1Click();

protected:
    // FormKeyDown and FormClose.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // A slot that runs handler and shows its failure in the standard error box itself, so that no
    // failure unwinds through the widget or event loop that emitted the signal.
    std::function<void()> ShowingFailure(std::function<void()> handler);
    // Shows the failure being handled in the standard error box.
    void ShowCurrentFailure();
    // The program's own error box: caption "Error", no icon, one OK button.
    void ShowError(const QString& text);

    // What the connection tells (Formquarn_connect.cpp).
    void ShowConnected();
    void ShowDisconnected();
    // The entry of uartList that a menu entry names by its caption (a board's caption when
    // boardCaption), wherever that list now has it; none when the device has gone.
    std::optional<std::uint32_t> NamedDevice(const QAction& entry, std::uint32_t index,
                                             bool boardCaption) const;
    // The baud text to an open data channel; throws when it is no number.
    void ApplyBaudText();

    // Every control in its start state; the settings file named on the command line goes after it.
    void ShowStartState();
    // Opens or stops the stream of kind from its button; opens chosen, when given, without asking.
    void ToggleFileStream(FileKind kind, const QString& chosen = {});
    void FindInActiveView(bool next);
    // The log leaves escape sequences out while "ANSI Colours" is on, and starts each sequence anew.
    void RestartLogEscapes();

    // The one way bytes go to the device, the road of a received block, and the file streams,
    // whose transfers take both while they run.
    std::unique_ptr<SendPath> sendPath;
    // The send bar's way into it while connected.
    std::unique_ptr<SendPathOutlet> sendBarOutlet;
    std::unique_ptr<ReceiveRoute> receiveRoute;
    std::unique_ptr<FileStreams> files;

    // Look at uartTerminal's input lines while connected and hold its break; declared after it,
    // so both are gone before it closes.
    const std::unique_ptr<LineWatch> lineWatch;
    const std::unique_ptr<BreakHold> breakHold;
    // Connect, disconnect, the lost device's watch and the reconnect.
    std::unique_ptr<Connection> connection;
    // SIGUSR1 lets the device go for a flasher, SIGUSR2 takes it back.
    std::unique_ptr<UnixSignalNotifier> releaseSignals;
    // Last, so the workers are stopped and gone before anything they reach.
    std::unique_ptr<TransferWorkers> transferWorkers;
};

#endif
