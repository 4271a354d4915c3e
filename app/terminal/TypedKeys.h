// SPDX-License-Identifier: MIT
#ifndef TYPEDKEYS_H
#define TYPEDKEYS_H

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>

class QKeyEvent;

// What a key does in a terminal: the UTF-16 code units it types, and the bytes they give the device.
namespace TypedKeys {

// Arrows, page keys, Home, End and Delete act in the view and type nothing.
bool IsNavigation(int key);

// The control code Ctrl with a key gives, whatever text the platform attached to it (some leave
// it empty, others give the plain letter): a letter, @[\]^_ or space; -1 for any other key.
int ControlCode(int key);

// The code units a key types, none for a key that types nothing: Enter as CR, Tab, Backspace,
// Escape, and Ctrl with a letter or one of [\]^_ as its control code. Alt with a key types nothing:
// it belongs to the window's menus.
QString Units(const QKeyEvent& event);

// A typed code unit on the line: local echo shows its low byte alone, before the device gets it.
struct Typed {
    std::uint8_t echo = 0;
    QByteArray sent;
};
Typed Bytes(QChar unit, bool useCrLf);

// The device takes the low byte of each code unit; a CR gains an LF while the far end wants CR LF
// line ends. Pasted text goes out by the same rule as typed keys.
QByteArray Bytes(QStringView units, bool useCrLf);

} // namespace TypedKeys

#endif
