// SPDX-License-Identifier: MIT
#include "CommandLineOptions.h"
#include "Formquarn.h"
#include "QuarnApplication.h"
#include "UnixSignalNotifier.h"
#include "version.h"

#include <csignal>

int main(int argc, char* argv[])
{
    // Before the application object, so that --help, --version and a wrong option need no display.
    const CommandLineOptions commandLine(CommandLineOptions::arguments(argc, argv));
    if (commandLine.action() != CommandLineOptions::Action::Run) {
        const std::unique_ptr<char[]> version = GetVersionText();
        return commandLine.answer(
            version
                ? QString::fromLocal8Bit(version.get()).replace(QLatin1String("\r\n"), QLatin1String("\n")) +
                      QLatin1Char('\n')
                : QString());
    }
    // Qt is given no arguments: it would take some of ours (a file named -reverse) as its own.
    int programOnly = 1;
    QuarnApplication application(programOnly, argv);
    try {
        TForm1 form(commandLine);
        // Ended as a closed window ends: the device let go, the log closed, a share's socket
        // removed; quit() also ends a dialog's loop, which would keep the program running.
        const UnixSignalNotifier ending({SIGTERM, SIGINT, SIGHUP});
        QObject::connect(&ending, &UnixSignalNotifier::raised, &form, [&form] {
            form.close();
            QCoreApplication::quit();
        });
        form.show();
        form.ActOnOptions(commandLine);
        application.exec();
    } catch (...) {
        // A failure while the window is built; failures of handlers never get here.
        QuarnApplication::showCurrentFailure();
    }
    return 0;
}
