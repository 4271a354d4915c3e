// SPDX-License-Identifier: MIT
#ifndef WINDOWTESTMAIN_H
#define WINDOWTESTMAIN_H

#include <QApplication>
#include <QtTest>

// A window test's main. The window loads a lone program argument as its settings file, so the
// application object sees the program's name only; the test's own arguments (function names,
// options) go to QTest alone.
template <typename Application, typename Test> int runWindowTest(int argc, char** argv)
{
    int programOnly = 1;
    Application application(programOnly, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication::setQuitOnLastWindowClosed(false);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

#define WINDOW_TEST_MAIN(Application, TestClass)                                                            \
    int main(int argc, char** argv)                                                                         \
    {                                                                                                       \
        return runWindowTest<Application, TestClass>(argc, argv);                                           \
    }

#endif
