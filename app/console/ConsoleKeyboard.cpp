// SPDX-License-Identifier: MIT
#include "ConsoleKeyboard.h"

#include "ConsoleScreen.h"
#include "TypedKeys.h"

#include <QKeyEvent>

namespace {

// Turns a Qt key event into the bytes the device receives. Keys that have a terminal sequence are
// looked up first and handed to the screen, which encodes them by the modes in force, with Shift,
// Alt and Control passed as a mask. What is left is encoded here: Enter, Backspace, Tab and Escape
// by fixed codes and the options, Control combinations through TypedKeys, then the event's text as
// UTF-8. Nothing is kept between calls.
constexpr char kEscape = '\x1b';

VTermModifier modifiersOf(Qt::KeyboardModifiers modifiers)
{
    int mask = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        mask |= VTERM_MOD_SHIFT;
    if (modifiers & Qt::AltModifier)
        mask |= VTERM_MOD_ALT;
    if (modifiers & Qt::ControlModifier)
        mask |= VTERM_MOD_CTRL;
    return VTermModifier(mask);
}

// The emulator's key for a Qt key; VTERM_KEY_NONE for one it has no sequence for.
VTermKey emulatorKey(int key, bool keypad)
{
    // Both libraries number the function keys in a row, so Key_F5 becomes function key 5.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VTermKey(VTERM_KEY_FUNCTION(key - Qt::Key_F1 + 1));
    // Only digits with the keypad flag are matched; the main row's 7 falls through and goes out as
    // text.
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
        return VTermKey(VTERM_KEY_KP_0 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Up:
        return VTERM_KEY_UP;
    case Qt::Key_Down:
        return VTERM_KEY_DOWN;
    case Qt::Key_Left:
        return VTERM_KEY_LEFT;
    case Qt::Key_Right:
        return VTERM_KEY_RIGHT;
    case Qt::Key_Home:
        return VTERM_KEY_HOME;
    case Qt::Key_End:
        return VTERM_KEY_END;
    case Qt::Key_PageUp:
        return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown:
        return VTERM_KEY_PAGEDOWN;
    case Qt::Key_Insert:
        return VTERM_KEY_INS;
    case Qt::Key_Delete:
        return VTERM_KEY_DEL;
    case Qt::Key_Backtab:
        return VTERM_KEY_TAB;
    default:
        break;
    }
    if (!keypad)
        return VTERM_KEY_NONE;
    switch (key) {
    case Qt::Key_Asterisk:
        return VTERM_KEY_KP_MULT;
    case Qt::Key_Plus:
        return VTERM_KEY_KP_PLUS;
    case Qt::Key_Comma:
        return VTERM_KEY_KP_COMMA;
    case Qt::Key_Minus:
        return VTERM_KEY_KP_MINUS;
    case Qt::Key_Period:
        return VTERM_KEY_KP_PERIOD;
    case Qt::Key_Slash:
        return VTERM_KEY_KP_DIVIDE;
    case Qt::Key_Equal:
        return VTERM_KEY_KP_EQUAL;
    default:
        return VTERM_KEY_NONE;
    }
}

} // namespace

QByteArray ConsoleKeyboard::bytesFor(const QKeyEvent& event, const Options& options, ConsoleScreen& screen)
{
    const int key = event.key();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool keypad = modifiers & Qt::KeypadModifier;
    const VTermKey special = emulatorKey(key, keypad);
    if (special != VTERM_KEY_NONE) {
        // Some platforms send Backtab without Shift; it is Shift+Tab all the same.
        const Qt::KeyboardModifiers held = (modifiers & ~Qt::KeypadModifier) |
                                           (key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        return screen.keySequence(special, modifiersOf(held));
    }

    // Alt puts an escape before the key's own code, so Alt+x sends 0x1b 0x78. Keys from the
    // emulator have returned by now with Alt in their mask, so they never get this prefix as well.
    const QByteArray prefix = (modifiers & Qt::AltModifier) ? QByteArray(1, kEscape) : QByteArray();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return prefix + (options.crlf ? "\r\n" : "\r");
    case Qt::Key_Backspace:
        return prefix + (options.backspaceSendsBs ? "\b" : "\x7f");
    case Qt::Key_Tab:
        return prefix + '\t';
    case Qt::Key_Escape:
        return prefix + kEscape;
    default:
        break;
    }
    // Tested before the text, so a Control combination without a code sends nothing instead of
    // falling back to its letter.
    if (modifiers & Qt::ControlModifier) {
        const int code = TypedKeys::ControlCode(key);
        return code < 0 ? QByteArray() : prefix + char(code);
    }
    const QString text = event.text();
    if (text.isEmpty() || text.front().isNonCharacter() || text.front().unicode() < 0x20 || text == "\x7f")
        return {};
    return prefix + text.toUtf8();
}
