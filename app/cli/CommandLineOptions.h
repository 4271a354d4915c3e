// SPDX-License-Identifier: MIT
#ifndef COMMANDLINEOPTIONS_H
#define COMMANDLINEOPTIONS_H

#include "ShareAddress.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <optional>

// "QuarnTerm [options] [settings-file]". Exactly one argument that is not an option names the
// settings file, as without options; any other number of them is ignored. "--" ends the options,
// so a file whose name starts with "-" can still be named. An option's value follows it as the
// next argument or after "=".
class CommandLineOptions {
    Q_DECLARE_TR_FUNCTIONS(CommandLineOptions)

public:
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };

    // The arguments as the program got them, the program's own name first, each decoded by
    // NativeFileName so that file names keep their bytes.
    static QStringList arguments(int argc, const char* const* argv);

    explicit CommandLineOptions(const QStringList& arguments);

    Action action() const { return requested; }
    // Why the arguments are refused, one line without its end.
    const QString& refusal() const { return why; }
    static QString usage();

    const std::optional<QString>& settingsFile() const { return settings; }
    const std::optional<QString>& connectName() const { return connectTo; }
    const std::optional<QString>& logFile() const { return log; }
    const std::optional<ShareAddress>& share() const { return shareAt; }
    bool console() const { return showConsole; }

    // For anything but Run: prints the usage, versionText or the refusal with the usage (on
    // standard error) and gives the program's exit status.
    int answer(const QString& versionText) const;
    // "QuarnTerm: " and what went wrong, on standard error: for a script that started the program.
    static void complain(const QString& text);

private:
    void refuse(const QString& reason);
    // The option's value from "=value" or the next argument; refuses when there is none.
    std::optional<QString> value(const QString& option, const std::optional<QString>& attached,
                                 const QStringList& arguments, qsizetype& at);

    Action requested = Action::Run;
    QString why;
    std::optional<QString> settings;
    std::optional<QString> connectTo;
    std::optional<QString> log;
    std::optional<ShareAddress> shareAt;
    bool showConsole = false;
};

#endif
