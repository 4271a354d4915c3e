// SPDX-License-Identifier: MIT
#ifndef FAKELIBRARY_H
#define FAKELIBRARY_H

#include "FakeZUkqio.h"
#include "LibraryModule.h"

#include <QByteArray>
#include <QtGlobal>

// Loads one build of the recording library, points the program's channels at it and starts it
// afresh. driver() is null when the build has no way in.
class FakeLibrary {
public:
    explicit FakeLibrary(const char* path) : module(path)
    {
        qputenv("ZUKQIO_LIBRARY", QByteArray(path));
        if (auto reach = reinterpret_cast<FakeDriverAccess>(module.resolve("fakeDriver"))) {
            access = reach();
            access->reset();
        }
    }
    FakeDriver* driver() const { return access; }

private:
    LibraryModule module;
    FakeDriver* access = nullptr;
};

#endif
