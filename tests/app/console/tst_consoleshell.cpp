// SPDX-License-Identifier: MIT
// A real bash on the far end of a socat pseudo-terminal, driven through the console's keys as a
// board's login shell would be.
#include "ConsoleView.h"
#include "DescriptorIo.h"
#include "SpawnedProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <termios.h>

class TestConsoleShell : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void historyWithUp();
    void ctrlCInterruptsSleep();
    void viWritesAFile();

private:
    void type(const QString& keys);
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    int count(const QString& text) const { return int(view->text().count(text)); }

    QTemporaryDir dir;
    SpawnedProcess socat;
    int port = -1;
    const int useCrLf = 0;
    std::unique_ptr<QSocketNotifier> readable;
    std::unique_ptr<ConsoleView> view;
};

void TestConsoleShell::init()
{
    const QString link = dir.filePath("port");
    QFile::remove(link);
    // The shell takes what it needs from the environment socat passes on.
    qputenv("TERM", "xterm-256color");
    qputenv("PS1", "ready$ ");
    qputenv("HOME", QFile::encodeName(dir.path()));
    QVERIFY(socat.start({"socat", ("PTY,raw,echo=0,link=" + link).toStdString(),
                         "EXEC:bash --norc --noprofile -i,pty,setsid,ctty,stderr"}));
    QTRY_VERIFY(QFileInfo::exists(link));
    port = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(port >= 0);

    view = std::make_unique<ConsoleView>(useCrLf);
    view->resize(640, 400);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    const auto toShell = [this](const QByteArray& bytes) { sendAll(port, bytes); };
    connect(view.get(), &ConsoleView::typed, this, toShell);
    connect(view.get(), &ConsoleView::answered, this, toShell);
    readable = std::make_unique<QSocketNotifier>(port, QSocketNotifier::Read);
    connect(readable.get(), &QSocketNotifier::activated, this, [this] {
        char block[4096];
        const ssize_t got = ::read(port, block, sizeof block);
        if (got > 0)
            view->receive(block, got);
    });
    // The shell learns the console's size the way a board's does: from stty on its own line.
    QTRY_VERIFY(view->text().contains("ready$"));
    const int rows = view->screen()->rows();
    const int columns = view->screen()->columns();
    type(QString("stty rows %1 cols %2").arg(rows).arg(columns));
    press(Qt::Key_Return);
    QTRY_COMPARE(count("ready$"), 2);
}

void TestConsoleShell::cleanup()
{
    readable.reset();
    view.reset();
    if (port >= 0)
        ::close(port);
    port = -1;
    socat.stop();
}

void TestConsoleShell::type(const QString& keys)
{
    QTest::keyClicks(view.get(), keys);
}

void TestConsoleShell::press(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(view.get(), Qt::Key(key), modifiers);
}

void TestConsoleShell::historyWithUp()
{
    type("echo $((6*7))");
    press(Qt::Key_Return);
    QTRY_COMPARE(count("\n42\n"), 1);
    press(Qt::Key_Up);
    QTRY_COMPARE(count("echo $((6*7))"), 2);
    press(Qt::Key_Return);
    QTRY_COMPARE(count("\n42\n"), 2);
    // Backspace sends DEL, which bash takes as erase: the line runs as corrected.
    type("echo abx");
    press(Qt::Key_Backspace);
    type("c");
    press(Qt::Key_Return);
    QTRY_COMPARE(count("\nabc\n"), 1);
}

void TestConsoleShell::ctrlCInterruptsSleep()
{
    const int prompts = count("ready$");
    // A Ctrl+C before the shell has handed the terminal to the command reaches the shell alone,
    // which then waits out the sleep: the command says when it holds the terminal.
    type("sh -c 'echo hol\"\"ding; exec sleep 30'; echo slept");
    press(Qt::Key_Return);
    QTRY_VERIFY(view->text().contains("\nholding\n"));
    press(Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(count("ready$"), prompts + 1);
    QVERIFY(view->text().contains("^C"));
    QVERIFY(!view->text().contains("\nslept"));
}

void TestConsoleShell::viWritesAFile()
{
    const QString path = dir.filePath("written.txt");
    type("vi -u NONE -N " + path);
    press(Qt::Key_Return);
    QTRY_VERIFY(view->text().contains("written.txt"));
    type("iconsole was here");
    press(Qt::Key_Escape);
    type(":wq");
    press(Qt::Key_Return);
    QTRY_VERIFY(QFileInfo(path).size() > 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("console was here\n"));
    // vi gave the primary screen back with the prompt on it.
    QTRY_VERIFY(view->text().trimmed().endsWith("ready$"));
}

QTEST_MAIN(TestConsoleShell)
#include "tst_consoleshell.moc"
