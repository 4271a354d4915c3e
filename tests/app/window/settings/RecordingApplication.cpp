// SPDX-License-Identifier: MIT
#include "RecordingApplication.h"

#include <exception>

// Passes each event on and turns a std::exception from its handler into a recorded message and
// false.
bool RecordingApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        failures << QString::fromLocal8Bit(failure.what());
    }
    return false;
}
