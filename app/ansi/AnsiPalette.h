// SPDX-License-Identifier: MIT
#ifndef ANSIPALETTE_H
#define ANSIPALETTE_H

#include "TextStyle.h"

// The colour of an entry of the 256-colour table: the 16 standard colours, toned to read on a
// white view, then the 6x6x6 cube and the grey ramp as terminals define them.
TextStyle::Colour ansiPaletteColour(int index);

#endif
