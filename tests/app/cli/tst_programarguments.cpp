// SPDX-License-Identifier: MIT
#include "CommandLineOptions.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

// Runs the real program, whose path comes from the QUARN_PROGRAM environment variable, and judges
// it from outside by its output, exit code and files. Help, version and refused arguments must end
// it without a display. An unknown device name must be reported while the program keeps running. A
// termination signal must end it as an orderly quit that removes its share socket. The tests that
// need a window use Qt's offscreen platform, so no display is required.
class TestProgramArguments : public QObject {
    Q_OBJECT
private slots:
    void endsBeforeAnyWindow_data();
    void endsBeforeAnyWindow();
    void saysOnStandardErrorThatNoDeviceHasTheName();
    void endsAsAClosedWindowOnASignal_data();
    void endsAsAClosedWindowOnASignal();
};

void TestProgramArguments::endsBeforeAnyWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // The output and errors cells hold the start of what is expected; an empty cell means that
    // nothing may be printed there.
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");
    const QString usage = CommandLineOptions::usage();
    QTest::newRow("help") << QStringList{"--help"} << 0 << usage << "";
    QTest::newRow("help beside a settings file") << QStringList{"lab.quarn", "--help"} << 0 << usage << "";
    // Stops at the V, so the row holds whatever version number follows.
    QTest::newRow("version") << QStringList{"--version"} << 0 << "Quarn Board Terminal Application\nV"
                             << "";
    // Refused arguments give exit code 2, with the message and then the usage on standard error
    // and nothing on standard output.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                    << "QuarnTerm: unknown option --bogus\n\n" + usage;
    QTest::newRow("missing value") << QStringList{"lab.quarn", "--connect"} << 2 << ""
                                   << "QuarnTerm: --connect needs a value\n\n" + usage;
    QTest::newRow("bad share") << QStringList{"--share", "tcp:0"} << 2 << ""
                               << "QuarnTerm: --share takes";
}

void TestProgramArguments::endsBeforeAnyWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    QProcess program;
    // Without a display the program could not get as far as a window.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: an inherited value such as offscreen would let a window open
    // without a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("QUARN_PROGRAM"), arguments);
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    const QString printed = QString::fromUtf8(program.readAllStandardOutput());
    const QString complained = QString::fromUtf8(program.readAllStandardError());
    // The empty case needs its own check, since startsWith() with an empty string is true of any
    // output.
    QVERIFY2(output.isEmpty() ? printed.isEmpty() : printed.startsWith(output), qPrintable(printed));
    QVERIFY2(errors.isEmpty() ? complained.isEmpty() : complained.startsWith(errors),
             qPrintable(complained));
}

void TestProgramArguments::saysOnStandardErrorThatNoDeviceHasTheName()
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("QUARN_PROGRAM"),
                  {QStringLiteral("--connect"), QStringLiteral("No Such \x1b[2J Board")});
    // waitForReadyRead() watches the current read channel, which is standard output by default;
    // without this line a message on standard error would not end the wait.
    program.setReadChannel(QProcess::StandardError);
    QByteArray complained;
    // The name's escape sequence is told, not done: it would clear the terminal.
    const QByteArray expected = "QuarnTerm: no device is named No Such \\x1b[2J Board\n";
    // The message may arrive in pieces, so they are gathered until it is whole. The loop gives up
    // when nothing new comes for 10 seconds or the program ends.
    while (!complained.contains(expected) && program.waitForReadyRead(10000))
        complained += program.readAllStandardError();
    QVERIFY2(complained.contains(expected), complained.constData());
    // The window stays, disconnected.
    QCOMPARE(program.state(), QProcess::Running);
    // The program would not end by itself. Waiting afterwards keeps the QProcess from being
    // destroyed while its child still runs.
    program.kill();
    program.waitForFinished();
}

void TestProgramArguments::endsAsAClosedWindowOnASignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestProgramArguments::endsAsAClosedWindowOnASignal()
{
    QFETCH(int, signalNumber);
    QTemporaryDir folder;
    const QString socket = folder.filePath(QStringLiteral("share.sock"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("QUARN_PROGRAM"),
                  {QStringLiteral("--share"), QStringLiteral("unix:") + socket});
    // The socket file shows that the program has started and is sharing. A signal sent sooner
    // could arrive before it is ready, and there would be no socket whose removal could be
    // checked.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 10000);
    ::kill(pid_t(program.processId()), signalNumber);
    QVERIFY(program.waitForFinished());
    // A process killed by the signal itself would report CrashExit, so this shows that the program
    // caught the signal and quit by itself.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Not left for the next share to find.
    QVERIFY(!QFileInfo::exists(socket));
}

// The blocking waitFor calls of QProcess need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestProgramArguments)
#include "tst_programarguments.moc"
