// SPDX-License-Identifier: MIT
#ifndef RIBBONSTYLE_H
#define RIBBONSTYLE_H

#include <QString>

// The window's office look in one place: the ribbon, its groups and buttons, the application
// button, the menus, the client tabs and the status bar.
QString ribbonStyleSheet();

#endif
