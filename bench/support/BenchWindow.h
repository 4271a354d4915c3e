// SPDX-License-Identifier: MIT
#ifndef BENCHWINDOW_H
#define BENCHWINDOW_H

#include "BenchConnection.h"

#include <memory>

class QuarnApplication;
class TForm1;

// A benchmark's window as QuarnTerm brings it up, shown: offscreen unless QT_QPA_PLATFORM names a
// platform, the device named for the driver library before the window lists it, and the
// application given the program's name alone, since a further argument would be loaded as a
// settings file.
class BenchWindow {
public:
    BenchWindow(BenchConnection::Target target, char* argv[]);
    ~BenchWindow();

    TForm1& form() { return *window; }
    // Connects the window as the user would; false when that did not happen.
    bool connect();
    // The far end of the pseudo-terminal; null for the other targets.
    PseudoTerminal* farEnd() const { return connection.farEnd(); }

private:
    BenchConnection connection;
    int programArgc = 1; // the application keeps a reference to it
    std::unique_ptr<QuarnApplication> application;
    std::unique_ptr<TForm1> window;
};

#endif
