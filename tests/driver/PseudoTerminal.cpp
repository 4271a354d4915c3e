// SPDX-License-Identifier: MIT
// termios2 and glibc's <termios.h> cannot meet in one file; this one keeps to the kernel's.
#include "PseudoTerminal.h"

#include "DescriptorIo.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>

#include <cstdlib>

PseudoTerminal::PseudoTerminal() : farEnd_(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
{
    if (farEnd_ && grantpt(farEnd_.get()) == 0 && unlockpt(farEnd_.get()) == 0)
        portPath_ = ptsname(farEnd_.get());
}

uint32_t PseudoTerminal::lineSpeed() const
{
    // On the far end the ioctl reads the port side's settings.
    termios2 line{};
    return ioctl(farEnd_.get(), TCGETS2, &line) == 0 ? line.c_ospeed : 0;
}

bool PseudoTerminal::keepsFrameFormat()
{
    const PseudoTerminal probe;
    termios2 line{};
    if (ioctl(probe.farEnd(), TCGETS2, &line) != 0)
        return false;
    line.c_cflag = (line.c_cflag & ~CSIZE) | CS7 | PARENB;
    ioctl(probe.farEnd(), TCSETS2, &line);
    termios2 got{};
    return ioctl(probe.farEnd(), TCGETS2, &got) == 0 && (got.c_cflag & (CSIZE | PARENB)) == (CS7 | PARENB);
}

bool PseudoTerminal::send(const QByteArray& bytes)
{
    return sendAll(farEnd_.get(), bytes);
}

QByteArray PseudoTerminal::receive(std::chrono::milliseconds quiet)
{
    return receiveUntilQuiet(farEnd_.get(), quiet);
}
