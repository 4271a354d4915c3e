// SPDX-License-Identifier: MIT
#ifndef BENCHPLATFORM_H
#define BENCHPLATFORM_H

#include <QByteArray>
#include <QtGlobal>

// The benchmarks run offscreen unless QT_QPA_PLATFORM names a platform; called before the
// application object is made.
inline void useOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

#endif
