// SPDX-License-Identifier: MIT
#include "BenchWindow.h"

#include "BenchPlatform.h"
#include "Formquarn.h"
#include "QuarnApplication.h"

// Order matters: connection names the device first, the platform is chosen before the application
// exists, and the window is made and shown last.
BenchWindow::BenchWindow(BenchConnection::Target target, char* argv[]) : connection(target)
{
    useOffscreenUnlessSet();
    application = std::make_unique<QuarnApplication>(programArgc, argv);
    window = std::make_unique<TForm1>();
    window->show();
}

BenchWindow::~BenchWindow() = default;

bool BenchWindow::connect()
{
    return connection.connect(*window);
}
