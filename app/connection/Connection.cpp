// SPDX-License-Identifier: MIT
#include "Connection.h"

#include "ConnectTarget.h"
#include "OutsideText.h"

#include <QTimer>
#include <memory>
#include <utility>

namespace {

constexpr std::uint32_t kControlChannelOffset = 3;
constexpr std::uint8_t kControlLinesMask = 0x07;
// Ticks before the timer starts refreshing the status bar.
constexpr std::int32_t kQuietTicks = 100;

// Why an open failed: what the library said of it (the system's reason, or a busy server's words),
// or its status when it said nothing.
QString openFailure(ZU_STATUS status, const std::string& said)
{
    const QString words = OutsideText::shownBytes(said.c_str());
    if (status == ZU_DEVICE_BUSY)
        return said.empty() ? QStringLiteral("port busy") : QStringLiteral("port busy: ") + words;
    if (!said.empty())
        return words;
    switch (status) {
    case ZU_ACCESS_DENIED:
        return QStringLiteral("permission denied");
    case ZU_DEVICE_NOT_FOUND:
        return QStringLiteral("not found");
    default:
        return QStringLiteral("status %1").arg(status);
    }
}

} // namespace

Connection::Connection(CUart& uartTerminal, CUart& uartBoard, CUart& uartList, int& terminalOnly,
                       QTimer& timer1, QTimer& timerReconnect, Steps steps)
    : uartTerminal_(uartTerminal), uartBoard_(uartBoard), uartList_(uartList), terminalOnly_(terminalOnly),
      timer1_(timer1), timerReconnect_(timerReconnect), steps_(std::move(steps)), portProbe_([this] {
          QMetaObject::invokeMethod(
              this, [this] { lookEnded(); }, Qt::QueuedConnection);
      })
{
}

void Connection::connectDevice(std::optional<std::uint32_t> index, Origin origin)
{
    refusal_.clear();
    emit ending(false);
    close();
    uartTerminal_.EnumerateDevices();
    if (const std::optional<std::uint32_t> entry = networkEntry(index)) {
        startNetworkOpen(Pending{index, origin, *entry, {}, false});
        emit connecting();
        return;
    }
    const std::optional<std::uint32_t> opened = openDataChannel(index);
    if (opened)
        serveDataChannel(*opened, origin);
    else if (lastOpenFailure_)
        refusal_ = refusalText(*lastOpenFailure_);
    finishConnect(index, origin, opened.has_value());
}

QString Connection::refusalText(const OpenFailure& failure)
{
    return QStringLiteral("cannot open %1: %2")
        .arg(OutsideText::shownBytes(failure.description.c_str()),
             openFailure(failure.status, failure.said));
}

std::optional<std::uint32_t> Connection::openDataChannel(std::optional<std::uint32_t> index)
{
    lastOpenFailure_.reset();
    const std::uint32_t count = uartTerminal_.GetDeviceCount();
    if (!index)
        return std::nullopt;
    const std::uint32_t location = uartList_.GetLocationId(*index);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (uartTerminal_.GetLocationId(i) != location)
            continue;
        const ZU_STATUS status = uartTerminal_.OpenDevice(i);
        if (status == ZU_OK) {
            // Whatever ends this connect, even a failure, the next tick shows the open channel.
            wakeTimer();
            return i;
        }
        lastOpenFailure_ =
            OpenFailure{status, uartTerminal_.GetDescription(i).get(), uartTerminal_.GetOpenMessage().get()};
    }
    return std::nullopt;
}

std::optional<std::uint32_t> Connection::networkEntry(std::optional<std::uint32_t> index) const
{
    if (!index)
        return std::nullopt;
    const std::uint32_t location = uartList_.GetLocationId(*index);
    const std::uint32_t count = uartTerminal_.GetDeviceCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (uartTerminal_.GetLocationId(i) == location)
            return uartTerminal_.IsNetworkPort(i) ? std::optional(i) : std::nullopt;
    }
    return std::nullopt;
}

void Connection::startNetworkOpen(Pending pending)
{
    steps_.applySettings();
    pending.description = uartTerminal_.GetDescription(pending.entry).get();
    pending.started = portProbe_.start(pending.description, uartTerminal_.GetLineSettings());
    pending_ = std::move(pending);
}

void Connection::lookEnded()
{
    if (!pending_ || portProbe_.looking())
        return;
    if (!pending_->started) {
        pending_->started = portProbe_.start(pending_->description, uartTerminal_.GetLineSettings());
        return;
    }
    const Pending pending = *std::exchange(pending_, std::nullopt);
    std::unique_ptr<CUart> channel = portProbe_.take(pending.description);
    if (channel) {
        takeNetworkPort(*channel, pending.entry);
        serveDataChannel(pending.entry, pending.origin);
    } else if (const PortProbe::Refusal& refusal = portProbe_.refusal(); refusal.status != ZU_OK) {
        refusal_ = refusalText({refusal.status, pending.description, refusal.said});
    }
    finishConnect(pending.index, pending.origin, channel != nullptr);
}

void Connection::takeNetworkPort(CUart& channel, std::uint32_t entry)
{
    uartTerminal_.TakeOpenDevice(channel, entry);
    // The look sent the settings; what changed since, and every change from now on, goes aside.
    uartTerminal_.SendSettingsAside(channel.GetLineSettings());
    wakeTimer();
}

void Connection::serveDataChannel(std::uint32_t opened, Origin origin)
{
    namedNotice_.clear();
    steps_.applySettings();
    // The window's caption, in the device's own words.
    steps_.serve(OutsideText::shownBytes(uartTerminal_.GetDescription(opened).get()));
    connectedDevice_ = Identity{steps_.caption(uartTerminal_, opened), terminalOnly_, origin};
}

void Connection::finishConnect(std::optional<std::uint32_t> index, Origin origin, bool opened)
{
    const bool fromApplicationMenu = origin == Origin::ApplicationMenu;
    if (fromApplicationMenu)
        steps_.disableBoardControls();

    if (terminalOnly_ == 0 && index) {
        const std::uint32_t controlCount = uartBoard_.EnumerateDevices();
        const std::uint32_t controlLocation =
            fromApplicationMenu ? uartTerminal_.GetLocationId(*index + kControlChannelOffset)
                                : uartList_.GetLocationId(*index + kControlChannelOffset);
        const std::uint32_t first = fromApplicationMenu ? 0 : kControlChannelOffset;
        for (std::uint32_t j = first; j < controlCount; ++j) {
            if (uartBoard_.GetLocationId(j) != controlLocation || !openControlChannel(j))
                continue;
            steps_.controlChannelOpened();
            break;
        }
    }
    if (opened)
        emit connected();
    else
        emit failed();
}

// A channel that refuses bit-bang mode cannot drive the lines (a tty, for one): it counts as a
// control channel that did not open, so no widget pretends to control the board.
bool Connection::openControlChannel(std::uint32_t index)
{
    if (uartBoard_.OpenDevice(index) != 0)
        return false;
    if (uartBoard_.SetBitMode(kControlLinesMask, ZU_BITMODE_ASYNC_BITBANG) == 0)
        return true;
    uartBoard_.CloseDevice();
    return false;
}

void Connection::close()
{
    // A look still running closes what it opens; its thread goes on alone.
    if (std::exchange(pending_, std::nullopt))
        portProbe_.cancel();
    const bool wasOpen = uartTerminal_.IsOpen() || uartBoard_.IsOpen();
    const bool workersRan = steps_.stop();
    uartTerminal_.CloseDevice();
    uartBoard_.CloseDevice();
    connectedDevice_.reset();
    steps_.closed(workersRan);
    // Not every caller refreshes the panels afterwards.
    if (wasOpen)
        wakeTimer();
}

void Connection::disconnectByUser()
{
    refusal_.clear();
    endWaiting();
    disconnect();
}

// The timer's disconnect: unlike the user's, it leaves a wait for a lost device going.
bool Connection::disconnect()
{
    // The receive worker closes the channel of a lost device.
    emit ending(!uartTerminal_.IsOpen());
    close();
    emit disconnected();
    return steps_.showStatus();
}

void Connection::tick()
{
    bool allShown = false;
    if (!uartTerminal_.IsOpen() && !pending_) {
        // A lost connection waits for its device when so asked, before the disconnect forgets it.
        if (connectedDevice_ && steps_.reconnectWanted()) {
            awaitedDevice_ = connectedDevice_;
            timerReconnect_.start();
        }
        allShown = disconnect();
    }
    // The counter only has to tell the first ticks apart; stopping it there keeps it from
    // overflowing after a few weeks of running.
    if (timerTicks_ <= kQuietTicks) {
        ++timerTicks_;
        return;
    }
    allShown = steps_.showStatus() || allShown;
    // Once every panel is current, further ticks would change nothing until something they show
    // changes: the timer rests, and the next refresh from elsewhere, or the receive worker closing
    // the channel, wakes it. An open file keeps it going, since its byte count is shown.
    if (allShown && !steps_.fileOpen()) {
        timer1_.stop();
        timerResting_ = true;
    }
}

void Connection::wakeTimer()
{
    if (!timerResting_)
        return;
    timerResting_ = false;
    timer1_.start();
}

void Connection::endWaiting()
{
    if (!awaitedDevice_ && !awaitedName_)
        return;
    timerReconnect_.stop();
    awaitedDevice_.reset();
    awaitedName_.reset();
    emit waitEnded();
}

std::optional<std::uint32_t> Connection::findDevice(CUart& channel, const Identity& device) const
{
    const std::uint32_t count = channel.EnumerateDevices();
    for (std::uint32_t i = 0; i < count; ++i) {
        // A board counts as back once all four of its channels are listed.
        if (steps_.caption(channel, i) == device.caption &&
            (device.terminalOnly != 0 || steps_.isBoardEntry(channel, i)))
            return i;
    }
    return std::nullopt;
}

void Connection::lookForAwaited()
{
    if (awaitedName_) {
        const std::optional<std::pair<std::uint32_t, bool>> named = findNamed(*awaitedName_);
        if (!named)
            return;
        endWaiting();
        terminalOnly_ = named->second ? 0 : 1;
        steps_.showConnectType();
        connectDevice(named->first, Origin::ApplicationMenu);
        return;
    }
    const Identity device = *awaitedDevice_;
    // The menus' list is listed afresh: an open menu's entries name their devices by caption, so
    // they still connect what they show.
    const std::optional<std::uint32_t> index = findDevice(uartList_, device);
    if (!index)
        return;
    // A network port is listed all along; it is back once it takes a connection again, which is
    // tried off the UI thread (an open may wait seconds for a host that does not answer), and the
    // channel that look opened and set is the connection's.
    if (uartList_.IsNetworkPort(*index)) {
        lookForNetworkPort(*index, device);
        return;
    }
    close();
    uartTerminal_.EnumerateDevices();
    // Listed but not yet ready to open (busy, or its permissions not yet set): nothing is written,
    // nothing shown, and the next look tries again.
    const std::optional<std::uint32_t> opened = openDataChannel(index);
    if (!opened)
        return;
    // From here on it is the user's connect. Waiting ends first: a connect that shows an error box
    // must not be run again by the next look.
    endWaiting();
    terminalOnly_ = device.terminalOnly;
    steps_.showConnectType();
    serveDataChannel(*opened, device.origin);
    finishConnect(index, device.origin, true);
}

void Connection::lookForNetworkPort(std::uint32_t index, const Identity& device)
{
    try {
        steps_.applySettings();
    } catch (...) {
        // The box is shown once, not on every look.
        endWaiting();
        throw;
    }
    std::unique_ptr<CUart> channel =
        portProbe_.opened(uartList_.GetDescription(index).get(), uartTerminal_.GetLineSettings());
    if (!channel)
        return;
    close();
    uartTerminal_.EnumerateDevices();
    const std::optional<std::uint32_t> entry = networkEntry(index);
    if (!entry)
        return; // gone from the list meanwhile: closed with the channel
    takeNetworkPort(*channel, *entry);
    endWaiting();
    terminalOnly_ = device.terminalOnly;
    steps_.showConnectType();
    serveDataChannel(*entry, device.origin);
    finishConnect(index, device.origin, true);
}

QString Connection::idleText() const
{
    if (pending_)
        return QStringLiteral("connecting to ") + QString::fromStdString(pending_->description);
    if (awaitedDevice_ || awaitedName_)
        return QStringLiteral("waiting for ") + (awaitedDevice_ ? awaitedDevice_->caption : *awaitedName_);
    if (!refusal_.isEmpty())
        return refusal_;
    return namedNotice_.isEmpty() ? QStringLiteral("disconnected") : namedNotice_;
}

std::optional<std::pair<std::uint32_t, bool>> Connection::findNamed(const QString& name)
{
    const auto find = [&] {
        QList<ConnectTarget::Entry> entries;
        const std::uint32_t count = uartList_.EnumerateDevices();
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto text = [](const std::unique_ptr<char[]>& owned) {
                return owned ? QString::fromLocal8Bit(owned.get()) : QString();
            };
            entries.append({text(uartList_.GetDescription(i)), text(uartList_.GetSerialNumber(i)),
                            steps_.isBoardEntry(uartList_, i)});
        }
        return ConnectTarget::find(name, entries);
    };
    std::optional<ConnectTarget::Match> match = find();
    if (const std::optional<QString> port = match ? std::nullopt : ConnectTarget::portToAdd(name)) {
        if (addPort_(*port))
            match = find();
    }
    if (!match)
        return std::nullopt;
    return std::pair{std::uint32_t(match->index), match->board};
}

bool Connection::connectNamed(const QString& name, const std::function<bool(const QString& port)>& addPort)
{
    addPort_ = addPort;
    endWaiting();
    if (const std::optional<std::pair<std::uint32_t, bool>> named = findNamed(name)) {
        // As the application menu's entry of that device connects it.
        terminalOnly_ = named->second ? 0 : 1;
        steps_.showConnectType();
        connectDevice(named->first, Origin::ApplicationMenu);
        return true;
    }
    namedNotice_ = QStringLiteral("no device is named ") + name;
    if (steps_.reconnectWanted()) {
        awaitedName_ = name;
        timerReconnect_.start();
    }
    steps_.showStatus();
    return false;
}

void Connection::release()
{
    if (connectedDevice_ || awaitedDevice_)
        releasedDevice_ = connectedDevice_ ? connectedDevice_ : awaitedDevice_;
    disconnectByUser();
}

void Connection::resume()
{
    const std::optional<Identity> device = connectedDevice_ ? connectedDevice_ : releasedDevice_;
    if (!device)
        return;
    endWaiting();
    const std::optional<std::uint32_t> index = findDevice(uartList_, *device);
    if (!index) {
        // Not back yet: awaited as a lost device, or let go until the next resume().
        if (steps_.reconnectWanted()) {
            releasedDevice_.reset();
            awaitedDevice_ = device;
            timerReconnect_.start();
        }
        steps_.showStatus();
        return;
    }
    releasedDevice_.reset();
    terminalOnly_ = device->terminalOnly;
    steps_.showConnectType();
    connectDevice(index, device->origin);
}
