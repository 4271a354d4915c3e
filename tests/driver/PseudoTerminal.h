// SPDX-License-Identifier: MIT
// A pseudo-terminal pair made by a test: the port side is the path the library opens, the far end
// stays with the test.
#ifndef PSEUDOTERMINAL_H
#define PSEUDOTERMINAL_H

#include "FileDescriptor.h"

#include <QByteArray>

#include <chrono>
#include <cstdint>

class PseudoTerminal {
public:
    PseudoTerminal();

    bool isValid() const { return bool(farEnd_) && !portPath_.isEmpty(); }
    QByteArray portPath() const { return portPath_; }
    int farEnd() const { return farEnd_.get(); }
    void closeFarEnd() { farEnd_.reset(); }
    // Whether the kernel keeps a frame format other than 8 data bits without parity on a
    // pseudo-terminal; newer kernels hold every one at that.
    static bool keepsFrameFormat();
    // The port's output speed as the kernel holds it, non-standard rates included.
    uint32_t lineSpeed() const;
    // Everything, unless the port stops taking bytes for a second.
    bool send(const QByteArray& bytes);
    // What reaches the far end until nothing more comes for the given time.
    QByteArray receive(std::chrono::milliseconds quiet);

private:
    FileDescriptor farEnd_;
    QByteArray portPath_;
};

#endif
