// SPDX-License-Identifier: MIT
#include "CommandLineOptions.h"
#include "NativeFileName.h"

#include <QtTest>

using Action = CommandLineOptions::Action;

// Lets QTest::addColumn and QFETCH carry the enum through the data table, which stores its cells
// by meta type.
Q_DECLARE_METATYPE(CommandLineOptions::Action)

class TestCommandLineOptions : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void keepsTheBytesOfNames();
    void helpNamesEveryOption();
};

void TestCommandLineOptions::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    // "-" for none.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("connect");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("share");
    QTest::addColumn<bool>("console");
    // What the refusal says, for Refuse.
    QTest::addColumn<QString>("refusal");

    // The defaults stand for a plain start, so a row spells out its expectations only up to the
    // last one that differs. The refusal defaults to empty, and parses() compares it for accepted
    // lines too.
    const auto row = [](const char* name, QStringList arguments, Action action, QString settings = "-",
                        QString connect = "-", QString log = "-", QString share = "-", bool console = false,
                        QString refusal = {}) {
        QTest::newRow(name) << arguments << action << settings << connect << log << share << console
                            << refusal;
    };
    // The "-" and false cells only fill the columns: parses() returns after the refusal text and
    // does not compare them.
    const auto refused = [&](const char* name, QStringList arguments, QString refusal) {
        row(name, arguments, Action::Refuse, "-", "-", "-", "-", false, refusal);
    };
    row("nothing", {}, Action::Run);
    row("a settings file", {"lab.quarn"}, Action::Run, "lab.quarn");
    // With more than one name neither is taken, so the settings file stays at none while the
    // program still runs.
    row("two names are ignored", {"a.quarn", "b.quarn"}, Action::Run);
    row("a lone dash is a name", {"-"}, Action::Run, "-");
    row("after -- a name may start with a dash", {"--", "--help"}, Action::Run, "--help");
    row("connect", {"--connect", "Quarn Board A"}, Action::Run, "-", "Quarn Board A");
    row("connect with =", {"--connect=rfc2217://127.0.0.1:3333"}, Action::Run, "-",
        "rfc2217://127.0.0.1:3333");
    row("connect given twice takes the last", {"--connect", "a", "--connect", "b"}, Action::Run, "-", "b");
    row("log", {"--log", "session.log"}, Action::Run, "-", "-", "session.log");
    // After = whatever follows is the value, even if it looks like an option. As a separate
    // argument "-odd" still passes, but one that starts with two dashes, such as --console, leaves
    // --log without its value.
    row("log named with a dash after =", {"--log=--odd"}, Action::Run, "-", "-", "--odd");
    row("log named with a single dash", {"--log", "-odd"}, Action::Run, "-", "-", "-odd");
    row("share unix", {"--share", "unix:/tmp/quarn.sock"}, Action::Run, "-", "-", "-",
        "unix:/tmp/quarn.sock");
    row("share tcp", {"--share=tcp:65535"}, Action::Run, "-", "-", "-", "tcp:65535");
    row("console", {"--console"}, Action::Run, "-", "-", "-", "-", true);
    row("a settings file beside every option",
        {"--connect", "QB0001A", "lab.quarn", "--log", "l.txt", "--share", "tcp:7000", "--console"},
        Action::Run, "lab.quarn", "QB0001A", "l.txt", "tcp:7000", true);
    row("help", {"--help"}, Action::ShowHelp);
    // Help is chosen although version comes first, so the order of the two does not matter.
    row("help wins over version", {"--version", "--help"}, Action::ShowHelp);
    // The action does not stop the parsing: the settings file is still reported beside it.
    row("version", {"lab.quarn", "--version"}, Action::ShowVersion, "lab.quarn");

    refused("unknown long option", {"--bogus"}, "unknown option --bogus");
    refused("unknown short option", {"-x", "lab.quarn"}, "unknown option -x");
    refused("a Qt option is not ours", {"-platform", "offscreen"}, "unknown option -platform");
    // A refusal outranks help even when help was read first, so the whole line has to be checked
    // before an action is settled.
    refused("unknown option after help", {"--help", "--bogus"}, "unknown option --bogus");
    refused("connect without a value", {"--connect"}, "--connect needs a value");
    refused("log followed by an option", {"--log", "--console"}, "--log needs a value");
    // An empty value and a missing one are told apart, each with its own message.
    refused("empty connect", {"--connect", ""}, "--connect needs a value that is not empty");
    refused("empty log", {"--log="}, "--log needs a value that is not empty");
    refused("help with a value", {"--help=all"}, "--help takes no value");
    refused("console with a value", {"--console=1"}, "--console takes no value");
    // The placeholder takes the value just as it was given, so the user sees what was refused.
    const QString shareForms =
        "--share takes unix:PATH (at most 107 bytes) or tcp:PORT (1 to 65535), not \"%1\"";
    // The ports step just outside 1 to 65535, or carry a sign, a blank, a trailing letter or
    // non-ASCII digits that a lenient number parser might accept. The rest lack a path or a known
    // prefix; the prefix is matched in lower case only.
    for (const char* bad : {"tcp:0", "tcp:65536", "tcp:", "tcp:+80", "tcp: 80", "tcp:80x", "tcp:٨٠",
                            "udp:80", "unix:", "/tmp/quarn.sock", "TCP:80"})
        refused(qPrintable(QStringLiteral("share %1").arg(bad)), {"--share", bad}, shareForms.arg(bad));
    // The slash and 107 letters make 108 bytes, one more than the 107 allowed.
    const QString longPath = "unix:/" + QString(107, 'p');
    refused("share path too long", {"--share", longPath}, shareForms.arg(longPath));
    // The slash and 106 letters make exactly 107 bytes, the longest path accepted.
    const QString longestPath = "unix:/" + QString(106, 'p');
    row("share path as long as a socket takes", {"--share", longestPath}, Action::Run, "-", "-", "-",
        longestPath);
}

void TestCommandLineOptions::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, settings);
    QFETCH(QString, connect);
    QFETCH(QString, log);
    QFETCH(QString, share);
    QFETCH(bool, console);
    QFETCH(QString, refusal);
    // Turns an absent value into the "-" that the table uses for none.
    const auto shown = [](const std::optional<QString>& value) {
        return value.value_or(QStringLiteral("-"));
    };

    // The program's name goes first, as in argv, since the rows list only what follows it.
    const CommandLineOptions line(QStringList{QStringLiteral("QuarnTerm")} + arguments);
    QCOMPARE(line.action(), action);
    // Compared before the early return, so a refused line must give the exact message and any
    // other line an empty one.
    QCOMPARE(line.refusal(), refusal);
    if (action == Action::Refuse)
        return;
    QCOMPARE(shown(line.settingsFile()), settings);
    QCOMPARE(shown(line.connectName()), connect);
    QCOMPARE(shown(line.logFile()), log);
    QCOMPARE(line.share() ? line.share()->text() : QStringLiteral("-"), share);
    QCOMPARE(line.console(), console);
}

void TestCommandLineOptions::keepsTheBytesOfNames()
{
    // The bytes f6, fc and e9 are not valid UTF-8 where they stand. Decoding them as UTF-8 would
    // put replacement characters in their place and the files could no longer be found by name.
    const char* argv[] = {"QuarnTerm", "--log",           "/tmp/l\xf6g",
                          "--share",   "unix:/tmp/s\xfc", "caf\xe9.quarn"};
    // The count of 6 includes the program's name. The names pass through arguments() into QString
    // and must come back from encode() byte for byte.
    const CommandLineOptions line(CommandLineOptions::arguments(6, argv));
    QCOMPARE(line.action(), Action::Run);
    QCOMPARE(NativeFileName::encode(line.settingsFile().value()), QByteArray("caf\xe9.quarn"));
    QCOMPARE(NativeFileName::encode(line.logFile().value()), QByteArray("/tmp/l\xf6g"));
    QCOMPARE(NativeFileName::encode(line.share().value().path()), QByteArray("/tmp/s\xfc"));
}

void TestCommandLineOptions::helpNamesEveryOption()
{
    const QString usage = CommandLineOptions::usage();
    QVERIFY(usage.startsWith(QStringLiteral("Usage: QuarnTerm [options] [settings-file]\n")));
    // The two signals are looked for as well, so the help has to mention them beside the options.
    for (const char* option : {"--connect NAME", "--console", "--log FILE", "--share unix:PATH|tcp:PORT",
                               "--help", "--version", "SIGUSR1", "SIGUSR2"})
        QVERIFY2(usage.contains(QLatin1String(option)), option);
    // Fits a terminal of 80 columns.
    for (const QString& line : usage.split(u'\n'))
        QVERIFY2(line.size() <= 80, qPrintable(line));
}

// No application object exists here, so parsing and the help text must work without one.
QTEST_APPLESS_MAIN(TestCommandLineOptions)
#include "tst_commandlineoptions.moc"
