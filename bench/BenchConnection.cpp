#include "BenchConnection.h"

#include "Formquarn.h"

#include <QAction>

namespace {

// Application-menu tags: a board's index, or a channel's index above this for terminal-only.
constexpr int kTerminalOnlyTag = 0x10000;

} // namespace

bool BenchConnection::parseTarget(const QByteArray& name, Target& target)
{
    if (name == "disconnected")
        target = Target::None;
    else if (name == "board")
        target = Target::Board;
    else if (name == "pty")
        target = Target::PseudoTerminal;
    else
        return false;
    return true;
}

BenchConnection::BenchConnection(Target target) : target(target)
{
    qputenv("ZUKQIO_SIMULATE", target == Target::Board ? "board" : "");
    if (target == Target::PseudoTerminal) {
        pty = std::make_unique<PseudoTerminal>();
        qputenv("ZUKQIO_PORTS", pty->portPath());
    } else {
        qputenv("ZUKQIO_PORTS", "");
    }
}

bool BenchConnection::connect(TForm1& form)
{
    if (target == Target::None)
        return true;
    if (form.uartList.EnumerateDevices() == 0)
        return false;
    QAction entry;
    entry.setData(target == Target::Board ? 0 : kTerminalOnlyTag);
    form.menuButtonBigMenuSubItemClick(&entry);
    return form.uartTerminal.IsOpen() != 0;
}
