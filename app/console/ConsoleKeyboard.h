// SPDX-License-Identifier: MIT
#ifndef CONSOLEKEYBOARD_H
#define CONSOLEKEYBOARD_H

#include <QByteArray>

class ConsoleScreen;
class QKeyEvent;

// What a key pressed on the console sends to the device, as xterm sends it. The cursor, editing
// and function keys come from the emulator, which knows the application cursor and keypad modes
// the device set; the rest is the key's own code.
class ConsoleKeyboard {
public:
    struct Options {
        bool crlf = false;             // Enter sends CR LF ("Use CR LF"), else CR
        bool backspaceSendsBs = false; // Backspace sends BS 0x08, else DEL 0x7F
    };

    // Empty for a key that sends nothing (a lone modifier, a key the console leaves alone).
    static QByteArray bytesFor(const QKeyEvent& event, const Options& options, ConsoleScreen& screen);
};

#endif
