// SPDX-License-Identifier: MIT
#ifndef CONNECTION_H
#define CONNECTION_H

#include "PortProbe.h"
#include "Uart.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QTimer;

// Connect and disconnect on the window's three channels, the watch for a lost device on the
// window's timer, and the reconnect once that device is back. The window's own parts of a
// connection (its settings, workers, line watch and board controls) run as the steps it gives;
// what came of it is told by the signals. A network port is opened and sent its settings off the UI
// thread; the connect then completes on it as any other.
class Connection : public QObject {
    Q_OBJECT
public:
    enum class Origin { ApplicationMenu, Dropdown };
    // The window's parts, in the order a connection takes them.
    struct Steps {
        // The controls' settings to the open data channel; throws when the baud text is no number,
        // which ends the connect with the channel open and nothing served.
        std::function<void()> applySettings;
        // The data channel opened as the device of this description: the title, the workers, the
        // line watch.
        std::function<void(const QString& description)> serve;
        // A connect from the application menu starts with the board's controls off.
        std::function<void()> disableBoardControls;
        // The board's control channel opened: its controls on and its lines set.
        std::function<void()> controlChannelOpened;
        // Before the channels close: the line watch and the workers stop. True when workers ran.
        std::function<bool()> stop;
        // After they closed, with what stop answered.
        std::function<void(bool workersRan)> closed;
        // "Reconnect When Back" is ticked.
        std::function<bool()> reconnectWanted;
        // A reconnect takes the connect type the device was connected with.
        std::function<void()> showConnectType;
        // Refreshes the status bar; true when every panel was rebuilt in it.
        std::function<bool()> showStatus;
        // A file stream is open: its byte count keeps changing.
        std::function<bool()> fileOpen;
        // How the menus name an entry of a list, and whether it is a board's first channel.
        std::function<QString(const CUart& channel, std::uint32_t index)> caption;
        std::function<bool(const CUart& channel, std::uint32_t index)> isBoardEntry;
    };

    Connection(CUart& uartTerminal, CUart& uartBoard, CUart& uartList, int& terminalOnly, QTimer& timer1,
               QTimer& timerReconnect, Steps steps);

    // index is an entry of uartList, none when the chosen device has gone.
    void connectDevice(std::optional<std::uint32_t> index, Origin origin);
    // The user's disconnect: a wait for a lost device ends too, a connect in progress is cancelled.
    void disconnectByUser();
    // Ends the connection without telling anybody (the window closing).
    void close();
    // Timer1's tick: a data channel found closed is a lost device; then the status bar, and the
    // timer rests once everything it shows is shown.
    void tick();
    // Something shown may have changed: the timer watches again.
    void wakeTimer();
    // The reconnect timer's look for the awaited device.
    void lookForAwaited();
    void endWaiting();
    // Panel 1 while no data channel is open.
    QString idleText() const;

    // Connects the device a name means (ConnectTarget), as its application-menu entry would; a
    // tty or URL nothing lists yet is first given to addPort. False when nothing has the name:
    // the panel then says so, and with "Reconnect When Back" ticked the name is awaited as a
    // lost device is.
    bool connectNamed(const QString& name, const std::function<bool(const QString& port)>& addPort);
    // Lets the device go for another program; no reconnect takes it until resume().
    void release();
    // Connects again to the device connected or let go last, with the settings shown now.
    void resume();

signals:
    // Whatever the connection serves is about to end: by a disconnect, deviceLost when by a lost
    // device, or by another connect; not as the window closes.
    void ending(bool deviceLost);
    // A network port is being opened; panel 1 tells which.
    void connecting();
    // The connect ended: the data channel serves, or nothing could be opened.
    void connected();
    void failed();
    // Disconnected, by the user or because the device was lost (on every tick while disconnected);
    // the status bar is refreshed right after.
    void disconnected();
    // The wait for a lost device ended.
    void waitEnded();

private:
    // A connection's device as the user chose it. Found again by its caption (description and
    // serial number): a device plugged back may come at another location id.
    struct Identity {
        QString caption;
        int terminalOnly = 0;
        Origin origin = Origin::Dropdown;
    };

    // An open the device refused: its status, its description and what the library said of it.
    struct OpenFailure {
        ZU_STATUS status = ZU_OK;
        std::string description;
        std::string said;
    };
    static QString refusalText(const OpenFailure& failure);

    // A network port's open in progress off the UI thread.
    struct Pending {
        std::optional<std::uint32_t> index; // in uartList
        Origin origin = Origin::Dropdown;
        std::uint32_t entry = 0; // in uartTerminal
        std::string description;
        // The look was started for it; else it waits for the look before, which was cancelled.
        bool started = false;
    };

    // The connect in its three stages: ends the old connection and opens the data channel,
    // returning the entry of uartTerminal that opened; serves it; then the control channel.
    std::optional<std::uint32_t> openDataChannel(std::optional<std::uint32_t> index);
    // The entry of uartTerminal's fresh list that index names, when it is a network port.
    std::optional<std::uint32_t> networkEntry(std::optional<std::uint32_t> index) const;
    // The settings are recorded on the closed channel and sent by the look.
    void startNetworkOpen(Pending pending);
    // A look ended (queued from its thread).
    void lookEnded();
    // uartTerminal takes over the network port that a look opened and set, as its entry.
    void takeNetworkPort(CUart& channel, std::uint32_t entry);
    // The data channel opened as entry opened of uartTerminal.
    void serveDataChannel(std::uint32_t opened, Origin origin);
    void finishConnect(std::optional<std::uint32_t> index, Origin origin, bool opened);
    // Opens entry index of uartBoard in bit-bang mode; false, and closed, when either is refused.
    bool openControlChannel(std::uint32_t index);
    // True when the status bar's refresh after it rebuilt every panel.
    bool disconnect();
    // The reconnect's look when the awaited device is a network port, index in uartList.
    void lookForNetworkPort(std::uint32_t index, const Identity& device);
    // Lists the devices on channel and returns the entry of device, if it is listed whole.
    std::optional<std::uint32_t> findDevice(CUart& channel, const Identity& device) const;
    // The entry of uartList that name means, after listing it afresh.
    std::optional<std::pair<std::uint32_t, bool>> findNamed(const QString& name);

    CUart& uartTerminal_;
    CUart& uartBoard_;
    CUart& uartList_;
    int& terminalOnly_;
    QTimer& timer1_;
    QTimer& timerReconnect_;
    const Steps steps_;
    // The open connection's device, kept until the connection ends; the device a lost connection
    // waits for while "Reconnect When Back" is on.
    std::optional<Identity> connectedDevice_;
    std::optional<Identity> awaitedDevice_;
    std::optional<Pending> pending_;
    // Why the last connect opened nothing, as panel 1 tells it until the next connect or the
    // user's disconnect.
    QString refusal_;
    // The last refused open of openDataChannel.
    std::optional<OpenFailure> lastOpenFailure_;
    // The name awaited instead of a device, with the port adder it was given; why it did not
    // connect; the device release() let go.
    std::optional<QString> awaitedName_;
    std::function<bool(const QString& port)> addPort_;
    QString namedNotice_;
    std::optional<Identity> releasedDevice_;
    // Opens network ports, for a connect or the reconnect's looks.
    PortProbe portProbe_;
    std::int32_t timerTicks_ = 0;
    // Timer1 was stopped by its own tick, not by anybody else.
    bool timerResting_ = false;
};

#endif
