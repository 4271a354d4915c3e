#ifndef RIBBONPICTURES_H
#define RIBBONPICTURES_H

#include <QIcon>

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
    Send,
    Receive,
    Log
};

QIcon ribbonPicture(RibbonPicture picture);

#endif
