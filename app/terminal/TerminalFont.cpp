// SPDX-License-Identifier: MIT
#include "TerminalFont.h"

#include <QFontDatabase>

// Sets size, pitch and kerning after the family is chosen, so the installed font and the system's
// fallback come out with the same settings.
QFont terminalFont(int pixelSize)
{
    const QString preferred = QStringLiteral("Courier New");
    QFont font = QFontDatabase::hasFamily(preferred) ? QFont(preferred)
                                                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setKerning(false);
    return font;
}
