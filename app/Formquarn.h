#ifndef FORMQUARN_H
#define FORMQUARN_H

#include "Uart.h"

#include <QMainWindow>
#include <QList>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class FormquarnUi;
struct FileDialogDefinition;
class QAction;
class QFile;
class QMenu;
class TInThread;
class TOutThread;
class RenderGate;

// The main window. Its controls live in FormquarnUi (the window's definition); the handlers and
// the operations behind them are spread over the Formquarn_*.cpp files by subject.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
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

    // Application shell (Formquarn.cpp).
    void menuButtonBigButtons0Click();
    void menuButtonBigMenuItems4Click();

    // Terminal rendering (Formquarn_render.cpp).
    void DisplayReceived(const std::uint8_t* bytes, std::int32_t count);
    void DisplayEcho(std::uint8_t byte);
    void AppendByte(std::uint8_t byte);

    // Transfer threads (Formquarn_threads.cpp).
    void StartThreads();
    void StopThreads();

    // Keyboard and clipboard input (Formquarn_input.cpp).
    void memoTextKeyPress(QChar& key);
    void memoHexKeyPress(QChar& key);
    void buttonPasteClick();
    void buttonCopyClick();
    void buttonClearClick();
    void onPopupMemoCopy();
    void onPopupMemoPaste();
    void onPopupMemoClear();
    void FocusActiveView();

    // Device menus (Formquarn_menus.cpp).
    void connectTypeBoardClick();
    void connectTypeTerminalClick();
    void buttonBigClick();
    void buttonConnectClick();
    QString DeviceCaption(const CUart& channel, std::uint32_t index) const;
    QString BoardCaption(const CUart& channel, std::uint32_t index) const;
    void FillBoardSubItems(QMenu* subEntries, std::uint32_t count);
    void FillUartSubItems(QMenu* subEntries, std::uint32_t count);
    void FillConnectMenu(QMenu* entries);

    // Connect and disconnect (Formquarn_connect.cpp).
    void menuButtonBigMenuSubItemClick(const QAction* entry);
    void menuConnectPopupItemClick(const QAction* entry);
    void buttonDisconnectClick();
    void menuButtonBigDisconnect();
    void Timer1Timer();
    std::int32_t timerTicks = 0;

    // Status bar and file controls (Formquarn_status.cpp).
    void UpdateStatusBar();
    void buttonSendClick();
    void buttonReceiveClick();
    void buttonLogClick();
    QString RunFileDialog(const FileDialogDefinition& definition);
    std::int32_t statusCalls = 0;
    // Asks for a file name, empty when cancelled; tests put their own choice here.
    std::function<QString(const FileDialogDefinition&)> chooseFile =
        [this](const FileDialogDefinition& definition) { return RunFileDialog(definition); };

    // Board control lines (Formquarn_board.cpp).
    void onButtonBoardChange();
    void UpdateBoardControl();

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
    static std::function<void()> ShowingFailure(std::function<void()> handler);

    enum class ConnectOrigin { ApplicationMenu, Dropdown };
    void ConnectDevice(std::uint32_t index, ConnectOrigin origin);
    // The baud text to an open data channel; throws when it is no number.
    void ApplyBaudText();
    // Opens entry index of uartBoard in bit-bang mode; false, and closed, when either is refused.
    bool OpenControlChannel(std::uint32_t index);

    void RenderBytes(const std::uint8_t* bytes, std::int32_t count);
    void FinishStoppedWorkers();

    // Carries the receive worker's blocks onto the UI thread; outlives the window for the
    // workers' sake.
    std::shared_ptr<RenderGate> renderGate;
    // The running pair's channel lock (see ChannelLock), and every worker not yet gone, so the
    // window can let stopped workers finish before it goes away.
    std::shared_ptr<std::mutex> channelLock;
    QList<QPointer<QThread>> workers;
};

#endif
