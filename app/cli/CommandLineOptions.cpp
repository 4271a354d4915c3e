// SPDX-License-Identifier: MIT
#include "CommandLineOptions.h"

#include "NativeFileName.h"

#include <cstdio>

namespace {

// Turns the program's arguments into settings and, unless the program is to run, into printed text
// and an exit status. The constructor walks the list once, fetches option values through value()
// and stops at the first refusal. answer() then acts on the outcome, and its output goes through
// print(), which encodes text with the same NativeFileName that decoded the arguments.
void print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = NativeFileName::encode(text);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

QStringList CommandLineOptions::arguments(int argc, const char* const* argv)
{
    QStringList decoded;
    for (int i = 0; i < argc; ++i)
        decoded.append(NativeFileName::decode(QByteArray(argv[i])));
    return decoded;
}

CommandLineOptions::CommandLineOptions(const QStringList& arguments)
{
    QStringList plain;
    bool optionsEnded = false;
    bool help = false;
    bool version = false;
    // Entry 0 is the program's own name. The index is also moved by value() when an option takes
    // the next argument.
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        const QString& argument = arguments.at(at);
        // A lone "-" is a name, as it always was.
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            plain.append(argument);
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        // Splits at the first "=", so "--log=a=b" gives the option "--log" and the value "a=b".
        // Without one the index is -1, and left(-1) returns the whole argument.
        const qsizetype equals = argument.indexOf(u'=');
        const QString option = argument.left(equals);
        // Stays unset for "--log" but holds an empty string for "--log=", so a missing value and
        // an empty one can be told apart.
        std::optional<QString> attached;
        if (equals >= 0)
            attached = argument.mid(equals + 1);
        if (option == u"--help" || option == u"--version" || option == u"--console") {
            // Tests for presence, not content, so even "--help=" is refused.
            if (attached) {
                refuse(tr("%1 takes no value").arg(option));
                return;
            }
            help = help || option == u"--help";
            version = version || option == u"--version";
            showConsole = showConsole || option == u"--console";
        } else if (option == u"--connect" || option == u"--log" || option == u"--share") {
            // An empty result means value() has already recorded the refusal, so the constructor
            // only has to stop.
            const std::optional<QString> given = value(option, attached, arguments, at);
            if (!given)
                return;
            if (option == u"--connect") {
                // A repeated option overwrites the earlier value, so the last one counts.
                connectTo = given;
            } else if (option == u"--log") {
                log = given;
            } else if (shareAt = ShareAddress::parse(*given); !shareAt) {
                refuse(tr("--share takes unix:PATH (at most %1 bytes) or tcp:PORT (1 to 65535), not \"%2\"")
                           .arg(ShareAddress::kMaxPathBytes)
                           .arg(*given));
                return;
            }
        } else {
            refuse(tr("unknown option %1").arg(option));
            return;
        }
    }
    if (plain.size() == 1)
        settings = plain.constFirst();
    // Decided only after the whole list has been read, so an unknown option after "--help" is
    // still refused. With both flags given, help wins over version.
    if (help)
        requested = Action::ShowHelp;
    else if (version)
        requested = Action::ShowVersion;
}

// Prefers the attached value and otherwise takes the next argument, moving at onto it so that the
// constructor's loop does not read it again. Only a leading "--" stops that: "--log -x" takes "-x"
// as the file name.
std::optional<QString> CommandLineOptions::value(const QString& option,
                                                 const std::optional<QString>& attached,
                                                 const QStringList& arguments, qsizetype& at)
{
    std::optional<QString> given = attached;
    // "--log --share ..." forgot the file name; "--log=--odd" or "--log ./--odd" still name one.
    if (!given && at + 1 < arguments.size() && !arguments.at(at + 1).startsWith(u"--"))
        given = arguments.at(++at);
    if (!given) {
        refuse(tr("%1 needs a value").arg(option));
        return std::nullopt;
    }
    // Catches both "--log=" and an empty next argument.
    if (given->isEmpty()) {
        refuse(tr("%1 needs a value that is not empty").arg(option));
        return std::nullopt;
    }
    return given;
}

// Records the refusal but does not end the parsing. The caller must return at once, or the help
// and version choice at the end of the constructor could replace Refuse.
void CommandLineOptions::refuse(const QString& reason)
{
    requested = Action::Refuse;
    why = reason;
}

QString CommandLineOptions::usage()
{
    // The option names here are matched as literals in the constructor, so a new or renamed option
    // has to be changed in both places.
    return QStringLiteral("Usage: QuarnTerm [options] [settings-file]\n"
                          "A serial terminal for the Quarn Board and USB serial ports.\n"
                          "\n"
                          "  settings-file         saved with Save; loaded before the options act\n"
                          "  --connect NAME        connect to the device NAME: its description, its serial\n"
                          "                        number, a tty path, a /dev/serial/by-id/ or by-path/\n"
                          "                        link, or a network URL (rfc2217://HOST:PORT or\n"
                          "                        socket://HOST:PORT)\n"
                          "  --console             show the Console page on top\n"
                          "  --log FILE            write the session log to FILE from the start\n"
                          "  --share unix:PATH|tcp:PORT\n"
                          "                        share the connection on a local socket made with mode\n"
                          "                        0600, or on 127.0.0.1:PORT\n"
                          "  --help                print this help and exit\n"
                          "  --version             print the version and exit\n"
                          "\n"
                          "SIGUSR1 disconnects and lets the device go; SIGUSR2 connects it again.\n");
}

// Gives 0 for help and version and 2 for refused arguments. Run prints nothing and also gives 0,
// so the status alone does not tell it from help; action() does.
int CommandLineOptions::answer(const QString& versionText) const
{
    switch (requested) {
    case Action::Run:
        return 0;
    case Action::ShowHelp:
        print(stdout, usage());
        return 0;
    case Action::ShowVersion:
        print(stdout, versionText);
        return 0;
    case Action::Refuse:
        // The reason comes first, then a blank line and the usage, all on standard error, so
        // standard output stays empty for a script that reads it.
        complain(why);
        print(stderr, QStringLiteral("\n") + usage());
        return 2;
    }
    return 0;
}

void CommandLineOptions::complain(const QString& text)
{
    print(stderr, QStringLiteral("QuarnTerm: ") + text + QLatin1Char('\n'));
}
