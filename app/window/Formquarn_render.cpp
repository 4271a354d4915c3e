// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "ReceiveRoute.h"
#include "TerminalRenderer.h"

void TForm1::ReceiveBlock(const ReceivedBlock& block)
{
    receiveRoute->deliver(block);
}

void TForm1::DisplayReceived(const std::uint8_t* bytes, std::int32_t count)
{
    render->display(bytes, count, readClock());
}

void TForm1::DisplayReceived(const std::uint8_t* bytes, std::int32_t count,
                             std::chrono::system_clock::time_point readAt)
{
    render->display(bytes, count, readAt);
}

void TForm1::DisplayEcho(std::uint8_t byte)
{
    render->echo(byte);
}

void TForm1::AppendByte(std::uint8_t byte)
{
    render->appendByte(byte);
}
