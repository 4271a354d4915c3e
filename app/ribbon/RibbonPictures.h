// SPDX-License-Identifier: MIT
#ifndef RIBBONPICTURES_H
#define RIBBONPICTURES_H

#include <QIcon>

class QPainter;

// The pictures of the ribbon's buttons, drawn rather than loaded so the program carries no files.
enum class RibbonPicture {
    Application,
    Connect,
    Disconnect,
    Load,
    Save,
    Paste,
    Copy,
    Clear,
    Hold,
    Send,
    Receive,
    Log
};

QIcon ribbonPicture(RibbonPicture picture);

// The program's own picture, the application button's "Q" on its round orb, filling a square of
// the given side. Painted on any device, so the window and desktop icons share its strokes.
void paintProgramPicture(QPainter& painter, int size);
QIcon programPicture();

#endif
