// SPDX-License-Identifier: MIT
#include "TypedKeys.h"

#include <QKeyEvent>

int TypedKeys::ControlCode(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    switch (key) {
    case Qt::Key_At:
    case Qt::Key_Space:
        return 0x00;
    case Qt::Key_BracketLeft:
        return 0x1B;
    case Qt::Key_Backslash:
        return 0x1C;
    case Qt::Key_BracketRight:
        return 0x1D;
    case Qt::Key_AsciiCircum:
        return 0x1E;
    case Qt::Key_Underscore:
        return 0x1F;
    default:
        return -1;
    }
}

bool TypedKeys::IsNavigation(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

QString TypedKeys::Units(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & Qt::ControlModifier) {
        // Ctrl with Alt is AltGr on some platforms: its text is the character meant. NUL is not
        // typed into the text: Ctrl with @ or space keeps the platform's text.
        const int code = (modifiers & Qt::AltModifier) ? -1 : ControlCode(event.key());
        if (code > 0)
            return QString(QChar(char16_t(code)));
    } else if (modifiers & Qt::AltModifier) {
        return QString();
    }
    return event.text();
}

TypedKeys::Typed TypedKeys::Bytes(QChar unit, bool useCrLf)
{
    return Typed{std::uint8_t(unit.unicode() & 0xFF), Bytes(QStringView(&unit, 1), useCrLf)};
}

QByteArray TypedKeys::Bytes(QStringView units, bool useCrLf)
{
    QByteArray bytes;
    bytes.reserve(units.size());
    for (const QChar unit : units) {
        bytes += char(unit.unicode() & 0xFF);
        // The whole 16-bit unit is compared: only a true CR gains the LF.
        if (useCrLf && unit.unicode() == 0x000D)
            bytes += char(0x0A);
    }
    return bytes;
}
