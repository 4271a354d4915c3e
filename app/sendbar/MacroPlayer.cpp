// SPDX-License-Identifier: MIT
#include "MacroPlayer.h"

#include "FieldBytes.h"

// Turns each macro into bytes once, when the macros are set, and offers those bytes to the outlet
// at a press or a timer's turn. Macros and players share their positions, and a player's timer
// exists only while its macro repeats, so the timer itself is the repeating flag. New macros or a
// new outlet first stop every repeat.
MacroPlayer::MacroPlayer(QObject* parent) : QObject(parent) {}

void MacroPlayer::setMacros(const QList<Macro>& macros)
{
    // Stopping comes before the players are cleared, so listeners hear repeatingChanged for each
    // running repeat at its old position.
    stopAll();
    macroList = macros.mid(0, Macro::kMaxCount);
    players.clear();
    players.resize(std::size_t(macroList.size()));
    for (qsizetype i = 0; i < macroList.size(); ++i)
        players[std::size_t(i)].bytes =
            FieldBytes::fromText(macroList.at(i).text, macroList.at(i).hex).bytes();
}

void MacroPlayer::setOutlet(SendOutlet* newOutlet)
{
    // turn() uses the outlet without a null check, so no timer may outlive the change.
    stopAll();
    outlet = newOutlet;
}

void MacroPlayer::press(int position)
{
    if (!outlet || position < 0 || position >= macroList.size())
        return;
    // The press that stops a repeat sends nothing.
    if (isRepeating(position)) {
        stop(position);
        return;
    }
    Player& player = players[std::size_t(position)];
    player.lastOffer = outlet->offer(player.bytes);
    const std::chrono::milliseconds period = macroList.at(position).period;
    if (period == std::chrono::milliseconds::zero())
        return;
    player.repeat = std::make_unique<QTimer>();
    // A coarse timer would let the 10 ms repeats drift by several milliseconds each.
    player.repeat->setTimerType(period < std::chrono::seconds(1) ? Qt::PreciseTimer : Qt::CoarseTimer);
    player.repeat->setInterval(period);
    connect(player.repeat.get(), &QTimer::timeout, this, [this, position] { turn(position); });
    player.repeat->start();
    emit repeatingChanged(position, true);
}

bool MacroPlayer::isRepeating(int position) const
{
    return position >= 0 && position < int(players.size()) && players[std::size_t(position)].repeat;
}

void MacroPlayer::stopAll()
{
    for (int position = 0; position < int(players.size()); ++position)
        stop(position);
}

void MacroPlayer::turn(int position)
{
    Player& player = players[std::size_t(position)];
    if (!outlet->isWaiting(player.lastOffer))
        player.lastOffer = outlet->offer(player.bytes);
}

void MacroPlayer::stop(int position)
{
    Player& player = players[std::size_t(position)];
    if (!player.repeat)
        return;
    // The timer goes before the signal, so isRepeating() is already false for the listeners.
    player.repeat.reset();
    emit repeatingChanged(position, false);
}
