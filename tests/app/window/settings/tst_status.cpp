// SPDX-License-Identifier: MIT
#include "BoardProbe.h"
#include "FileDialogDefinition.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "ModalResponder.h"
#include "RecordingApplication.h"
#include "RedrawCounter.h"
#include "RibbonPager.h"
#include "WindowTestMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Stream = std::unique_ptr<QFile> TForm1::*;
// QTest::addColumn and QFETCH carry values through Qt's metatype system, so this pointer to member
// has to be declared to it. One row can then name sendFile and another logFile, while a single
// test body reads whichever it was given.
Q_DECLARE_METATYPE(Stream)

namespace {

// A file panel refresh happens at least once in this many refreshes.
constexpr int kRefreshesPerFileUpdate = 51;

} // namespace

// Each row gets its own form and probe from init(), and the tests call UpdateStatusBar() by hand.
// Panels 0 and 1 hold the terminal's label and caption, 2 and 3 those of the board control, 4 and
// 5 the file state and path. Device panels are checked after a single refresh, file panels after
// enough refreshes to reach a rebuild.
class TestStatusBar : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void devicePanels_data();
    void devicePanels();
    void filePanelsFollowTheCallCount();
    void fileButtons_data();
    void fileButtons();
    void cancelledDialogChangesNothing();
    void fileThatCannotBeOpened_data();
    void fileThatCannotBeOpened();
    void unchangedRefreshDoesNotRepaint();

private:
    QString panel(int index) const { return form->ui->statusPanels[index]->text(); }
    // Later rebuilds lie 51 refreshes apart, so 51 calls take one in wherever the counter stands.
    // A new form first rebuilds on refresh 52, so there one more refresh has to come from
    // elsewhere, such as a button click.
    void refreshFilePanels()
    {
        for (int call = 0; call < kRefreshesPerFileUpdate; ++call)
            form->UpdateStatusBar();
    }
    // The caption of one entry of the board as the device list gives it.
    static QString caption(CUart& channel, std::uint32_t index)
    {
        // The two-argument arg() fills both markers in one pass, so a "%2" inside a description
        // stays as it is.
        return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(channel.GetDescription(index).get()),
                                             QString::fromLocal8Bit(channel.GetSerialNumber(index).get()));
    }

    std::unique_ptr<TForm1> form;
    // Built on the form and declared after it, so it is destroyed first; cleanup() keeps the same
    // order.
    std::unique_ptr<BoardProbe> probe;
    // One folder serves the whole run, unlike the form, so the tests that write here use different
    // file names.
    QTemporaryDir directory;
};

void TestStatusBar::init()
{
    form = std::make_unique<TForm1>();
    // No tick of the form's timer may come between the refreshes made by hand, because the tests
    // count them exactly.
    form->ui->Timer1->stop();
    probe = std::make_unique<BoardProbe>(*form);
    // The buttons' page is never reachable and nothing enables them; the test does, to click them.
    form->ui->tbPager->setPageReachable(form->ui->pageNextRelease, true);
    // QAbstractButton::click() does nothing on a disabled button, so without this the tests would
    // click in vain.
    for (QToolButton* button : {form->ui->buttonSend, form->ui->buttonReceive, form->ui->buttonLog})
        button->setEnabled(true);
}

void TestStatusBar::cleanup()
{
    probe.reset();
    form.reset();
}

void TestStatusBar::devicePanels_data()
{
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<bool>("control");
    QTest::newRow("none open") << false << false;
    QTest::newRow("terminal only") << true << false;
    QTest::newRow("terminal and control") << true << true;
}

void TestStatusBar::devicePanels()
{
    QFETCH(bool, terminal);
    QFETCH(bool, control);
    // The captions are read from the device list by index, 0 for the terminal and 3 for the board
    // control, so the list is filled first.
    form->uartList.EnumerateDevices();
    const QString terminalCaption = caption(form->uartList, 0);
    const QString controlCaption = caption(form->uartList, 3);
    QVERIFY(terminalCaption.startsWith(QStringLiteral("Quarn Board")));
    // With equal captions, a form that swapped the two panels would still pass.
    QVERIFY(terminalCaption != controlCaption);
    if (terminal)
        QVERIFY(probe->openTerminal());
    if (control)
        QVERIFY(probe->openControl());

    form->UpdateStatusBar();

    QCOMPARE(panel(0), "Terminal:");
    QCOMPARE(panel(1), terminal ? terminalCaption : QStringLiteral("disconnected"));
    QCOMPARE(panel(2), "Board Control:");
    QCOMPARE(panel(3), control ? controlCaption : QStringLiteral("disconnected"));
}

// The file panels are rebuilt on the 52nd refresh and every 51st after it; the file button's own
// refresh counts as one.
void TestStatusBar::filePanelsFollowTheCallCount()
{
    const QString path = directory.filePath(QStringLiteral("count.txt"));
    form->chooseFile = [&](const FileDialogDefinition&) { return path; };
    for (int call = 1; call <= 103; ++call) {
        if (call == 53)
            form->ui->buttonReceive->click();
        else
            form->UpdateStatusBar();
        // Refreshes 1 to 51 keep the starting text and 52 to 102 show "No File". The file opened
        // by refresh 53 appears only on refresh 103, which is 52 + 51.
        const QString expected = call < 52    ? QStringLiteral("File:")
                                 : call < 103 ? QStringLiteral("No File")
                                              : QStringLiteral("Receiving (0 bytes):");
        QVERIFY2(panel(4) == expected, qPrintable(QStringLiteral("call %1: %2").arg(call).arg(panel(4))));
        QCOMPARE(panel(5), call < 103 ? QString() : path);
    }
    // Right after the rebuild on refresh 103 the counter stands at 1, not 0.
    QCOMPARE(form->statusCalls, 1);
}

// The last column tells whether choosing an existing file empties it: sending has to keep the
// bytes it will read, while receiving and logging start the file afresh.
void TestStatusBar::fileButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("dialogTitle");
    QTest::addColumn<Stream>("stream");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("replaces");
    QTest::newRow("send") << "buttonSend"
                          << "Send..."
                          << "Send File" << &TForm1::sendFile << "Sending (0 bytes):" << false;
    QTest::newRow("receive") << "buttonReceive"
                             << "Receive..."
                             << "Receive File" << &TForm1::receiveFile << "Receiving (0 bytes):" << true;
    QTest::newRow("log") << "buttonLog"
                         << "Log..."
                         << "Log File" << &TForm1::logFile << "Logging (0 bytes):" << true;
}

void TestStatusBar::fileButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, dialogTitle);
    QFETCH(Stream, stream);
    QFETCH(QString, state);
    QFETCH(bool, replaces);
    const QString path = directory.filePath(button + QStringLiteral(".txt"));
    const QByteArray content("kept text");
    {
        // The inner block closes the file, so its nine bytes are on disk before the button opens
        // the same path.
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write(content);
    }
    QString shownTitle;
    // The lambda holds references to locals of this function, so it must not be called after the
    // test returns. cleanup() destroys the form that keeps it.
    form->chooseFile = [&](const FileDialogDefinition& dialog) {
        shownTitle = dialog.title;
        return path;
    };
    // The button is found by its object name, so the first column must match that name exactly.
    auto* own = form->findChild<QToolButton*>(button);
    QList<QToolButton*> others = {form->ui->buttonSend, form->ui->buttonReceive, form->ui->buttonLog};
    others.removeOne(own);

    own->click();

    QCOMPARE(shownTitle, dialogTitle);
    // Unary * binds tighter than .*, so this reads the chosen stream member of the form that the
    // unique_ptr points to.
    QVERIFY((*form.*stream) && (*form.*stream)->isOpen());
    QCOMPARE((*form.*stream)->fileName(), path);
    QCOMPARE(QFileInfo(path).size(), replaces ? 0 : content.size());
    QCOMPARE(own->text(), "Stop");
    for (QToolButton* other : others)
        QVERIFY(!other->isEnabled());
    // The click was refresh 1, so these 51 end on refresh 52, where the file panels are first
    // rebuilt.
    refreshFilePanels();
    QCOMPARE(panel(4), state);
    QCOMPARE(panel(5), path);

    // The same button now stops the transfer: the stream is released, its caption comes back and
    // the other two buttons are enabled again.
    own->click();

    QVERIFY(!(*form.*stream));
    QCOMPARE(own->text(), caption);
    for (QToolButton* other : others)
        QVERIFY(other->isEnabled());
    refreshFilePanels();
    QCOMPARE(panel(4), "No File");
    QCOMPARE(panel(5), QString());
}

// An empty path stands for a cancelled dialog. The handler still refreshes the status bar once,
// which is why the counter goes up by one.
void TestStatusBar::cancelledDialogChangesNothing()
{
    form->chooseFile = [](const FileDialogDefinition&) { return QString(); };
    const std::int32_t calls = form->statusCalls;

    form->ui->buttonReceive->click();

    QVERIFY(!form->receiveFile);
    QCOMPARE(form->ui->buttonReceive->text(), "Receive...");
    QVERIFY(form->ui->buttonSend->isEnabled());
    QVERIFY(form->ui->buttonLog->isEnabled());
    QCOMPARE(form->statusCalls, calls + 1);
}

// The verb follows the direction: sending reads a file and says "open", receiving and logging
// write one and say "create".
void TestStatusBar::fileThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("reason"); // empty: the system's
    QTest::newRow("send, missing file") << "buttonSend"
                                        << "missing.txt"
                                        << "open" << QString();
    QTest::newRow("receive, missing folder") << "buttonReceive"
                                             << "no/such/folder.txt"
                                             << "create" << QString();
    QTest::newRow("log, missing folder") << "buttonLog"
                                         << "no/such/folder.quarnlog"
                                         << "create" << QString();
    // Opened, a FIFO without a writer held the window up for as long as nobody wrote.
    QTest::newRow("send, FIFO") << "buttonSend"
                                << "fifo"
                                << "open"
                                << "It is a named pipe (FIFO), not a regular file.";
    QTest::newRow("log, FIFO") << "buttonLog"
                               << "fifo"
                               << "create"
                               << "It is a named pipe (FIFO), not a regular file.";
    QTest::newRow("send, socket") << "buttonSend"
                                  << "socket"
                                  << "open"
                                  << "It is a socket, not a regular file.";
    QTest::newRow("send, folder") << "buttonSend"
                                  << "folder"
                                  << "open"
                                  << "It is a folder, not a file.";
    QTest::newRow("receive, folder") << "buttonReceive"
                                     << "folder"
                                     << "create"
                                     << "It is a folder, not a file.";
    // Read, it never ends.
    QTest::newRow("send, device") << "buttonSend"
                                  << "/dev/zero"
                                  << "open"
                                  << "It is a device, not a regular file.";
}

void TestStatusBar::fileThatCannotBeOpened()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, verb);
    QFETCH(QString, reason);
    const QTemporaryDir folder;
    QVERIFY(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
    // Binding a local socket to a path creates the socket file there, which the "socket" row then
    // chooses.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // qstrncpy() stops at the size of sun_path and always ends the text with a zero byte.
    qstrncpy(address.sun_path, QFile::encodeName(folder.filePath(QStringLiteral("socket"))).constData(),
             sizeof address.sun_path);
    QVERIFY(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    const auto closeSocket = qScopeGuard([socket] { ::close(socket); });
    // Only "/dev/zero" is absolute; the other names are taken inside the temporary folder.
    const QString path = QDir::isAbsolutePath(name) ? name : folder.filePath(name);
    form->chooseFile = [&](const FileDialogDefinition&) { return path; };
    auto* own = form->findChild<QToolButton*>(button);
    const QString caption = own->text();
    const std::int32_t calls = form->statusCalls;

    // The application object outlives each row, so failures noted earlier are dropped first.
    RecordingApplication::instance().failures.clear();
    ModalResponder responder;
    own->click();
    // Shown by the click's handler itself; nothing reaches the application's last guard.
    QCOMPARE(responder.texts().size(), 1);
    QCOMPARE(RecordingApplication::instance().failures, QStringList());
    // With an empty reason the prefix ends after the quoted path and its full stop, so the
    // system's own wording may follow.
    const QString prefix = QStringLiteral("Cannot %1 file \"%2\". %3").arg(verb, path, reason);
    QVERIFY2(responder.texts().first().startsWith(prefix), qPrintable(responder.texts().first()));
    QCOMPARE(responder.boxes.first().icon, QMessageBox::Critical);

    QVERIFY(!form->sendFile && !form->receiveFile && !form->logFile);
    QCOMPARE(own->text(), caption);
    QVERIFY(form->ui->buttonSend->isEnabled() && form->ui->buttonReceive->isEnabled() &&
            form->ui->buttonLog->isEnabled());
    // A failed open leaves the counter alone, whereas a cancelled dialog raises it by one.
    QCOMPARE(form->statusCalls, calls);
}

void TestStatusBar::unchangedRefreshDoesNotRepaint()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    refreshFilePanels();
    // This is refresh 52 on the new form, so the first file panel rebuild is over before counting
    // starts.
    form->UpdateStatusBar();
    QList<QWidget*> watched{form->ui->statusBar};
    for (QLabel* label : form->ui->statusPanels)
        watched << label;
    RedrawCounter counter(watched);
    // Lets the first paint of the window pass.
    QVERIFY(QTest::qWaitFor([&] { return counter.count > 0; }));
    // Gives late paints of the newly shown window time to arrive before the count is set to zero.
    QTest::qWait(50);
    counter.count = 0;

    // These 153 calls run from refresh 53 to 205 and take in the rebuilds on 103, 154 and 205, so
    // unchanged file panels are covered too.
    for (int call = 0; call < 3 * kRefreshesPerFileUpdate; ++call)
        form->UpdateStatusBar();
    // Qt delivers a widget's update() later, from the event loop. Without this the count would be
    // zero even if a label had asked for a repaint.
    QCoreApplication::processEvents();
    QCOMPARE(counter.count, 0);

    // The counter does see a panel that changes.
    QVERIFY(probe->openTerminal());
    form->UpdateStatusBar();
    QCoreApplication::processEvents();
    QVERIFY(counter.count > 0);
}

WINDOW_TEST_MAIN(RecordingApplication, TestStatusBar)
#include "tst_status.moc"
