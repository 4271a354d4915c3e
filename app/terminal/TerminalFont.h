// SPDX-License-Identifier: MIT
#ifndef TERMINALFONT_H
#define TERMINALFONT_H

#include <QFont>

// The fixed-pitch font the terminal's views draw in: "Courier New" where installed, else the
// system's fixed font.
QFont terminalFont(int pixelSize);

#endif
