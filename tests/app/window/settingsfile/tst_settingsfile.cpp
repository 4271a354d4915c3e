// SPDX-License-Identifier: MIT
#include "ConsolePage.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "ModalResponder.h"
#include "NativeFileName.h"
#include "QuarnApplication.h"
#include "RibbonPager.h"
#include "SettingsDocument.h"
#include "TerminalView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <array>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The command line the application object was built with. QCoreApplication reads the argc and
// argv it was given on every call of arguments(), so a test can change them for one window.
int commandLineCount = 1;
// Holds the program name in slot 0 and up to three arguments after it; the longest row of
// commandLine_data() passes two. The slots are plain pointers and own nothing.
std::array<char*, 4> commandLine{};

// Puts other arguments behind QCoreApplication::arguments() for as long as the object lives. It
// writes to the two globals above, so there must be one at a time, and the form that is to see the
// arguments has to be built within its lifetime.
class CommandLine {
public:
    explicit CommandLine(const QStringList& arguments)
    {
        // The list is filled completely before a pointer into it is taken, and it is not changed
        // afterwards, so the pointers hold until the destructor. Two arguments give a count of 3
        // and fill slots 1 and 2. An empty argument still takes a slot, as a pointer to an empty
        // string.
        for (const QString& argument : arguments)
            storage.append(argument.toLocal8Bit());
        commandLineCount = 1 + int(storage.size());
        for (int i = 0; i < storage.size(); ++i)
            commandLine[std::size_t(i) + 1] = storage[i].data();
    }
    // Only the count goes back. The slots still point into the storage being freed, and a count of
    // 1 keeps them from being read.
    ~CommandLine() { commandLineCount = 1; }

private:
    QList<QByteArray> storage;
};

// Wraps the children in the root element that the loader expects, without an XML declaration or
// line breaks.
QByteArray settingsXml(const QByteArray& children)
{
    return "<QUARNSettings1>" + children + "</QUARNSettings1>";
}

// The controls of the settings file by element name. A list with no item chosen shows as
// "(none:<its text>)".
using Controls = QMap<QString, QString>;

// An index below 0 means that no item is chosen. Showing the leftover text as well tells an
// emptied list from one that still displays something, and neither can be mistaken for a real
// item.
QString listState(const QComboBox* list)
{
    return list->currentIndex() < 0 ? QStringLiteral("(none:%1)").arg(list->currentText())
                                    : list->currentText();
}

// A check box, a radio button or a check item.
template <class Checkable> QString checkState(const Checkable* item)
{
    return item->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
}

// Takes a snapshot of what the form shows, read from the widgets and the form rather than from a
// file, so two forms or a form and a list of expectations compare in one step. FilePageShown and
// ConsolePageOnTop are no elements of the file; they record the visible effect of FilePage and
// ConsolePage. SendBar, LineEnd, SendHex and Macros, which a save also writes, are not in the map.
Controls controls(TForm1& form)
{
    const FormquarnUi& ui = *form.ui;
    // EnableUART stands for two buttons that must be opposite. If both are on or both off, the
    // entry reads "(both or neither)", which no expectation contains, so the comparison fails.
    // TerminalOnly is the form's number, "0" or "1", although the file spells it "on" or "off".
    return {
        {"Baud", ui.cbUartBaud->currentText()},
        {"FlowControl", listState(ui.cbUartFlowControl)},
        {"Parity", listState(ui.cbUartParity)},
        {"StopBits", listState(ui.cbUartStopBits)},
        {"DataBits", listState(ui.cbUartDataBits)},
        {"AssertRTS", checkState(ui.buttonAssertRTS)},
        {"AssertDTR", checkState(ui.buttonAssertDTR)},
        {"CRLF", checkState(ui.buttonCRLF)},
        {"LocalEcho", checkState(ui.buttonLocalEcho)},
        {"EnableUART", ui.buttonEnableSPY->isChecked() == ui.buttonEnableUART->isChecked()
                           ? QStringLiteral("(both or neither)")
                           : checkState(ui.buttonEnableUART)},
        {"AssertReset", checkState(ui.buttonAssertReset)},
        {"AssertProg", checkState(ui.buttonAssertProg)},
        {"TerminalOnly", QString::number(form.terminalOnly)},
        {"Reconnect", checkState(ui.connectTypeReconnect)},
        {"FilePage", checkState(ui.menuFilePage)},
        {"FilePageShown", ui.tbPager->isPageReachable(ui.pageNextRelease) ? "on" : "off"},
        {"SendLineDelay", QString::number(ui.editSendLineDelay->value())},
        {"SendCharDelay", QString::number(ui.editSendCharDelay->value())},
        {"TimeStamps", checkState(ui.buttonTimeStamps)},
        {"Ports", form.addedPorts.text()},
        {"AnsiColours", checkState(ui.buttonAnsiColours)},
        {"ConsolePage", checkState(ui.menuConsolePage)},
        {"ConsolePageOnTop", form.console->isOnTop() ? "on" : "off"},
        {"BackspaceSends", form.console->backspaceSendsBs() ? "bs" : "del"},
        {"ConsoleFontSize", QString::number(form.console->fontPixelSize())},
        {"FileProtocol", ui.listFileProtocol->currentText()},
    };
}

// What a newly built form shows. Load tests name only their differences from this table, so a
// changed default has to be changed here and in the exact text of savesFactoryDefaults().
const Controls kDefaults{
    {"Baud", "9600"},
    {"FlowControl", "CTS/RTS"},
    {"Parity", "None"},
    {"StopBits", "1"},
    {"DataBits", "8"},
    {"AssertRTS", "off"},
    {"AssertDTR", "off"},
    {"CRLF", "off"},
    {"LocalEcho", "on"},
    {"EnableUART", "on"},
    {"AssertReset", "off"},
    {"AssertProg", "off"},
    {"TerminalOnly", "0"},
    {"Reconnect", "off"},
    {"FilePage", "off"},
    {"FilePageShown", "off"},
    {"SendLineDelay", "0"},
    {"SendCharDelay", "0"},
    {"TimeStamps", "off"},
    {"Ports", ""},
    {"AnsiColours", "off"},
    {"ConsolePage", "off"},
    {"ConsolePageOnTop", "off"},
    {"BackspaceSends", "del"},
    {"ConsoleFontSize", "11"},
    {"FileProtocol", "Raw"},
};

// Lays the changes over a copy of the defaults. A misspelt key would be added as an extra entry,
// and the comparison with controls() would then fail rather than pass unnoticed.
Controls defaultsWith(const Controls& changes)
{
    Controls expected = kDefaults;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        expected[it.key()] = it.value();
    return expected;
}

// The connect mode as the popup and the board controls show it.
void verifyConnectMode(TForm1& form, bool terminalOnly)
{
    // A failing QCOMPARE returns from this helper only. The calling test is marked as failed but
    // runs on, so callers use it as one of their last checks.
    const FormquarnUi& ui = *form.ui;
    QCOMPARE(form.terminalOnly, terminalOnly ? 1 : 0);
    QCOMPARE(ui.connectTypeTerminal->isChecked(), terminalOnly);
    QCOMPARE(ui.connectTypeBoard->isChecked(), !terminalOnly);
    // The buttons are cast to QWidget* so that the braced list has a single element type. In
    // terminal-only mode these four are disabled, yet they keep their checked state.
    for (QWidget* control :
         {static_cast<QWidget*>(ui.buttonEnableUART), static_cast<QWidget*>(ui.buttonEnableSPY),
          static_cast<QWidget*>(ui.buttonAssertReset), static_cast<QWidget*>(ui.buttonAssertProg)})
        QCOMPARE(control->isEnabled(), !terminalOnly);
}

// The document followed by a comment that brings it to exactly size bytes.
QByteArray padded(const QByteArray& xml, std::int64_t size)
{
    // The 7 is the four characters that open the comment plus the three that close it. A 60-byte
    // document padded to 100 gets 33 spaces: 60 + 4 + 33 + 3. The size must be at least 7 more
    // than the document, or the number of spaces would be negative.
    return xml + "<!--" + QByteArray(qsizetype(size) - xml.size() - 7, ' ') + "-->";
}

// A file that cannot be read yields a text of its own, so a comparison fails with a visible reason
// and not with what looks like an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Replaces whatever the file held. The QFile closes on return, so the bytes are written out before
// the form reads the path. Callers wrap the result in QVERIFY so that a failed setup is not taken
// for a fault of the form.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each row starts with an empty folder and a form built without arguments. A typical test writes a
// file, creates a ModalResponder, loads or saves, and then compares both the recorded messages and
// the whole controls() map. Comparing the whole map means that a load which touches a control it
// should leave alone fails as well. The responder has to exist before the call, because message
// boxes open while that call is still running.
class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void savesFactoryDefaults();
    void roundTripsEveryControl();
    void load_data();
    void load();
    void reconnectLeftAsItIsWithoutElement();
    void loadFailsPartway();
    void loadByBytesOfItsName();
    void loadReportsPath_data();
    void loadReportsPath();
    void hostileFile_data();
    void hostileFile();
    void saveReportsPath_data();
    void saveReportsPath();
    void failedSaveKeepsOldFile();
    void emptyPathDoesNothing();
    void commands_data();
    void commands();
    void loadCommandAppliesAfterFailure();
    void cancelledCommandsChangeNothing();
    void commandLine_data();
    void commandLine();

private:
    FormquarnUi& ui() { return *form->ui; }
    QString path(const QString& name) const { return folder->filePath(name); }

    std::unique_ptr<QTemporaryDir> folder;
    // Declared after the folder, so the form is gone before the folder is removed.
    std::unique_ptr<TForm1> form;
};

// Assigning a new QTemporaryDir deletes the one of the previous row with its files. A QVERIFY that
// fails in init() makes Qt Test skip the test function, so no test runs without a folder.
void TestSettingsFile::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    form = std::make_unique<TForm1>();
}

void TestSettingsFile::cleanup()
{
    form.reset();
}

void TestSettingsFile::savesFactoryDefaults()
{
    const QString file = path(QStringLiteral("defaults.quarn"));
    // The old content is longer than the document to be saved. If the save did not cut the file,
    // some of the x bytes would remain at the end.
    QVERIFY(writeFile(file, QByteArray(4096, 'x')));
    ModalResponder responder;
    form->SaveSettingsFile(file);
    // Fixes the bytes exactly: the order of the elements, two spaces of indent, CR LF line ends
    // and empty elements written as a pair of tags. A new setting has to be added here at its
    // place in the order.
    QCOMPARE(readAll(file), QByteArray("<QUARNSettings1>\r\n"
                                       "  <Baud>9600</Baud>\r\n"
                                       "  <FlowControl>CTS/RTS</FlowControl>\r\n"
                                       "  <Parity>None</Parity>\r\n"
                                       "  <StopBits>1</StopBits>\r\n"
                                       "  <DataBits>8</DataBits>\r\n"
                                       "  <AssertRTS>off</AssertRTS>\r\n"
                                       "  <AssertDTR>off</AssertDTR>\r\n"
                                       "  <CRLF>off</CRLF>\r\n"
                                       "  <LocalEcho>on</LocalEcho>\r\n"
                                       "  <EnableUART>on</EnableUART>\r\n"
                                       "  <AssertReset>off</AssertReset>\r\n"
                                       "  <AssertProg>off</AssertProg>\r\n"
                                       "  <TerminalOnly>off</TerminalOnly>\r\n"
                                       "  <Reconnect>off</Reconnect>\r\n"
                                       "  <FilePage>off</FilePage>\r\n"
                                       "  <SendLineDelay>0</SendLineDelay>\r\n"
                                       "  <SendCharDelay>0</SendCharDelay>\r\n"
                                       "  <TimeStamps>off</TimeStamps>\r\n"
                                       "  <Ports></Ports>\r\n"
                                       "  <AnsiColours>off</AnsiColours>\r\n"
                                       "  <ConsolePage>off</ConsolePage>\r\n"
                                       "  <BackspaceSends>del</BackspaceSends>\r\n"
                                       "  <ConsoleFontSize>11</ConsoleFontSize>\r\n"
                                       "  <SendBar>off</SendBar>\r\n"
                                       "  <LineEnd>CR</LineEnd>\r\n"
                                       "  <SendHex>off</SendHex>\r\n"
                                       "  <Macros></Macros>\r\n"
                                       "  <FileProtocol>Raw</FileProtocol>\r\n"
                                       "</QUARNSettings1>\r\n"));
    QCOMPARE(responder.texts(), QStringList());
}

void TestSettingsFile::roundTripsEveryControl()
{
    // The text holds characters that XML reserves, so it comes back unchanged only if saving
    // escapes them and loading undoes it.
    ui().cbUartBaud->setEditText(QStringLiteral("fast & <loud>"));
    ui().cbUartFlowControl->setCurrentIndex(3);
    ui().cbUartParity->setCurrentIndex(4);
    ui().cbUartStopBits->setCurrentIndex(1);
    ui().cbUartDataBits->setCurrentIndex(3);
    ui().buttonAssertRTS->setChecked(true);
    ui().buttonAssertDTR->setChecked(true);
    ui().buttonCRLF->setChecked(true);
    ui().buttonLocalEcho->setChecked(false);
    ui().buttonEnableSPY->setChecked(true);
    ui().buttonAssertReset->setChecked(true);
    ui().buttonAssertProg->setChecked(true);
    // Comes after the board controls are set. Terminal-only mode disables them, and their states
    // must still reach the file and come back.
    form->connectTypeTerminalClick();
    ui().connectTypeReconnect->trigger();
    ui().menuFilePage->trigger();
    ui().editSendLineDelay->setValue(250);
    // 10000 is the largest pause the loader takes; load_data() has 10001 left out.
    ui().editSendCharDelay->setValue(10000);
    ui().buttonAnsiColours->click();
    ui().buttonTimeStamps->click();
    ui().menuConsolePage->trigger();
    form->console->setBackspaceSendsBs(true);
    form->console->setFontPixelSize(17);
    ui().listFileProtocol->setCurrentIndex(3);
    ModalResponder responder;
    // The space after the comma is dropped when the ports are added, so the saved text joins them
    // with a bare comma. The colons and brackets of the IPv6 address must not be read as
    // separators.
    form->AddPorts(QStringLiteral("rfc2217://[::1]:7000, /dev/ttyQUARN9"));
    const Controls saved = controls(*form);
    QCOMPARE(saved["Ports"], QStringLiteral("rfc2217://[::1]:7000,/dev/ttyQUARN9"));
    const QString file = path(QStringLiteral("all.quarn"));
    form->SaveSettingsFile(file);

    // A second form does the loading, so nothing the first one still holds can hide a value that
    // was not saved.
    TForm1 loaded;
    loaded.LoadSettingsFile(file);
    QCOMPARE(responder.texts(), QStringList());
    QCOMPARE(controls(loaded), saved);
    verifyConnectMode(loaded, true);
}

// A row gives the file's bytes, the controls that end up different from the defaults, and the
// message, empty when none may appear. Qt Test runs this function before init() has made the row's
// folder, so paths are left as markers: load() puts the file's path in place of %1 and that of a
// second file in place of %SECRET%.
void TestSettingsFile::load_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<Controls>("changes");
    QTest::addColumn<QString>("message");

    const QString cannotOpen = QStringLiteral("Cannot open settings file: %1");
    const QString invalid = QStringLiteral("Invalid File Type");
    const QString tooLarge = QStringLiteral(
        "Settings file refused: %1\nIt is larger than 1 MiB; a settings file is far smaller.");
    const QString entities = QStringLiteral("Settings file refused: %1\nIt declares XML entities, which a "
                                            "settings file never uses and which could pull in other files.");

    // List items are matched without regard to case, and the control then shows the list's own
    // spelling: "xOn/XoFf" selects "XON/XOFF".
    QTest::newRow("list values in other case")
        << settingsXml("<FlowControl>xOn/XoFf</FlowControl><Parity>EVEN</Parity><StopBits>1.5</StopBits>"
                       "<DataBits>7</DataBits>")
        << Controls{{"FlowControl", "XON/XOFF"}, {"Parity", "Even"}, {"StopBits", "1.5"}, {"DataBits", "7"}}
        << QString();
    // Apart from case the text must match an item exactly. "None " has a space too many and "8.0"
    // is not compared as a number, so the lists end with no item chosen instead of keeping their
    // defaults.
    QTest::newRow("list values matching no item")
        << settingsXml("<FlowControl>RTS</FlowControl><Parity>None </Parity><StopBits></StopBits>"
                       "<DataBits>8.0</DataBits>")
        << Controls{{"FlowControl", "(none:)"},
                    {"Parity", "(none:)"},
                    {"StopBits", "(none:)"},
                    {"DataBits", "(none:)"}}
        << QString();
    // Baud is not checked against the list. The spaces at both ends are kept, and the escaped
    // ampersand arrives as a plain one.
    QTest::newRow("baud as free text") << settingsXml("<Baud> not a rate &amp; </Baud>")
                                       << Controls{{"Baud", " not a rate & "}} << QString();
    QTest::newRow("baud listed") << settingsXml("<Baud>115200</Baud>") << Controls{{"Baud", "115200"}}
                                 << QString();
    // An empty element clears the field, unlike a missing one, which leaves 9600 standing.
    QTest::newRow("baud empty") << settingsXml("<Baud/>") << Controls{{"Baud", ""}} << QString();
    // LocalEcho shows the rule best: it starts on, and "ON" switches it off because only the
    // lower-case word counts. AssertDTR, CRLF and AssertReset start off and stay off, so they are
    // not among the changes.
    QTest::newRow("only exactly on counts")
        << settingsXml("<AssertRTS>on</AssertRTS><LocalEcho>ON</LocalEcho><AssertDTR>1</AssertDTR>"
                       "<CRLF> on</CRLF><AssertReset>On</AssertReset><AssertProg>on</AssertProg>")
        << Controls{{"AssertRTS", "on"}, {"LocalEcho", "off"}, {"AssertProg", "on"}} << QString();
    QTest::newRow("UART mode off") << settingsXml("<EnableUART>off</EnableUART>")
                                   << Controls{{"EnableUART", "off"}} << QString();
    // A value other than "on" selects the SPY button, even when it differs only in case.
    QTest::newRow("UART mode in capitals")
        << settingsXml("<EnableUART>ON</EnableUART>") << Controls{{"EnableUART", "off"}} << QString();
    // The mode stands first in the file and disables the board controls, yet AssertReset is still
    // taken over.
    QTest::newRow("terminal only, ahead of the board controls")
        << settingsXml("<TerminalOnly>on</TerminalOnly><AssertReset>on</AssertReset>")
        << Controls{{"TerminalOnly", "1"}, {"AssertReset", "on"}} << QString();
    QTest::newRow("terminal only in capitals")
        << settingsXml("<TerminalOnly>ON</TerminalOnly>") << Controls() << QString();
    QTest::newRow("file page and pauses")
        << settingsXml(
               "<FilePage>on</FilePage><SendLineDelay>20</SendLineDelay><SendCharDelay>3</SendCharDelay>")
        << Controls{{"FilePage", "on"},
                    {"FilePageShown", "on"},
                    {"SendLineDelay", "20"},
                    {"SendCharDelay", "3"}}
        << QString();
    // A pause that is no number of milliseconds from 0 to 10000 leaves its field alone.
    QTest::newRow("pauses out of range or no number")
        << settingsXml("<SendLineDelay>10001</SendLineDelay><SendCharDelay>5 ms</SendCharDelay>")
        << Controls() << QString();
    QTest::newRow("reconnect") << settingsXml("<Reconnect>on</Reconnect>") << Controls{{"Reconnect", "on"}}
                               << QString();
    QTest::newRow("reconnect in capitals")
        << settingsXml("<Reconnect>ON</Reconnect>") << Controls() << QString();
    // The spaces around the list are trimmed and the empty entry between the two commas is
    // dropped, which leaves two ports.
    QTest::newRow("ports") << settingsXml("<Ports> socket://localhost:7001,,/dev/ttyQUARN8 </Ports>")
                           << Controls{{"Ports", "socket://localhost:7001,/dev/ttyQUARN8"}} << QString();
    // COM3 is no tty path and no URL, and it brings down the whole list: /dev/ttyQUARN7 is not
    // added either. The load itself goes on, so Parity is still applied.
    QTest::newRow("ports refused, all of them")
        << settingsXml("<Parity>Odd</Parity><Ports>/dev/ttyQUARN7,COM3</Ports>")
        << Controls{{"Parity", "Odd"}}
        << QStringLiteral("Cannot add \"/dev/ttyQUARN7,COM3\": a port is a tty path such as /dev/ttyUSB0, "
                          "rfc2217://HOST:PORT or socket://HOST:PORT.");
    QTest::newRow("time stamps") << settingsXml("<TimeStamps>on</TimeStamps>")
                                 << Controls{{"TimeStamps", "on"}} << QString();
    QTest::newRow("ANSI colours") << settingsXml("<AnsiColours>on</AnsiColours>")
                                  << Controls{{"AnsiColours", "on"}} << QString();
    // Switching the console page on also brings it to the front, hence the extra ConsolePageOnTop
    // entry.
    QTest::newRow("console page") << settingsXml(
                                         "<ConsolePage>on</ConsolePage><BackspaceSends>bs</BackspaceSends>"
                                         "<ConsoleFontSize>24</ConsoleFontSize>")
                                  << Controls{{"ConsolePage", "on"},
                                              {"ConsolePageOnTop", "on"},
                                              {"BackspaceSends", "bs"},
                                              {"ConsoleFontSize", "24"}}
                                  << QString();
    // A key or size the console does not have leaves its choice alone.
    QTest::newRow("console choices it does not have")
        << settingsXml("<BackspaceSends>BS</BackspaceSends><ConsoleFontSize>25</ConsoleFontSize>")
        << Controls() << QString();
    QTest::newRow("file protocol") << settingsXml("<FileProtocol>XMODEM-1K</FileProtocol>")
                                   << Controls{{"FileProtocol", "XMODEM-1K"}} << QString();
    QTest::newRow("file protocol it does not have")
        << settingsXml("<FileProtocol>ZMODEM</FileProtocol>") << Controls() << QString();
    QTest::newRow("some children") << settingsXml("<Parity>Odd</Parity><CRLF>on</CRLF>")
                                   << Controls{{"Parity", "Odd"}, {"CRLF", "on"}} << QString();
    QTest::newRow("empty root") << QByteArray("<QUARNSettings1/>") << Controls() << QString();
    QTest::newRow("first of two counts") << settingsXml("<Parity>Odd</Parity><Parity>Even</Parity>")
                                         << Controls{{"Parity", "Odd"}} << QString();
    // Element names are compared with their case, and only direct children of the root count, so
    // neither the lower-case parity nor the Parity inside another element has an effect.
    QTest::newRow("unknown children and other case ignored")
        << settingsXml("<Colour>blue</Colour><parity>Even</parity><Settings><Parity>Odd</Parity></Settings>")
        << Controls() << QString();
    QTest::newRow("declaration and comments at top level")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- mine -->\r\n<?x y?>\r\n" +
               settingsXml("<Parity>Mark</Parity>") + "\r\n<!-- end -->"
        << Controls{{"Parity", "Mark"}} << QString();
    // Exactly kMaxFileBytes is still accepted. Together with the row one byte larger further down,
    // this pins the limit to the byte.
    QTest::newRow("padded to the size limit")
        << padded(settingsXml("<Parity>Mark</Parity>"), SettingsDocument::kMaxFileBytes)
        << Controls{{"Parity", "Mark"}} << QString();

    // The root's name is compared with its case, unlike list values. Nothing is applied from a
    // file with a wrong root.
    QTest::newRow("root in other case")
        << QByteArray("<quarnsettings1><Parity>Odd</Parity></quarnsettings1>") << Controls() << invalid;
    QTest::newRow("root not at top level")
        << "<Settings>" + settingsXml("<Parity>Odd</Parity>") + "</Settings>" << Controls() << invalid;
    QTest::newRow("over the size limit")
        << padded(settingsXml("<Parity>Mark</Parity>"), SettingsDocument::kMaxFileBytes + 1) << Controls()
        << tooLarge;
    // Each entity from b to f repeats the one before it some twenty times, so a file of a few
    // hundred bytes would expand to millions of copies of a. The refusal comes before a control is
    // touched: Parity stays at its default too.
    QTest::newRow("billion laughs")
        << QByteArray("<!DOCTYPE QUARNSettings1 [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                      "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>") +
               settingsXml("<Baud>&f;</Baud><Parity>Odd</Parity>")
        << Controls() << entities;
    // load() fills in the path of a file holding 115200. If the entity were resolved, that number
    // would appear in the baud box and the comparison with the defaults would fail.
    QTest::newRow("external entity naming a local file")
        << "<!DOCTYPE QUARNSettings1 [<!ENTITY secret SYSTEM \"file://%SECRET%\">]>" +
               settingsXml("<Baud>&secret;</Baud>")
        << Controls() << entities;
    QTest::newRow("malformed") << settingsXml("<Parity>Odd</Baud>") << Controls() << cannotOpen;
    // Parity is complete here, but the root is never closed. The default must stay, so the
    // document has to be parsed to its end before values are applied.
    QTest::newRow("truncated") << QByteArray("<QUARNSettings1><Parity>Odd</Parity>") << Controls()
                               << cannotOpen;
    QTest::newRow("not XML") << QByteArray("Baud=115200\r\nParity=Odd\r\n") << Controls() << cannotOpen;
    QTest::newRow("empty file") << QByteArray() << Controls() << cannotOpen;
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("binary") << QByteArray("\x00\x01\xfe\xff\x80<", 6) << Controls() << cannotOpen;
}

void TestSettingsFile::load()
{
    QFETCH(QByteArray, xml);
    QFETCH(Controls, changes);
    QFETCH(QString, message);

    const QString secret = path(QStringLiteral("secret.txt"));
    QVERIFY(writeFile(secret, "115200"));
    const QString file = path(QStringLiteral("load.quarn"));
    // replace() changes the row's local copy; rows without the marker pass through as they are.
    QVERIFY(writeFile(file, xml.replace("%SECRET%", secret.toUtf8())));

    ModalResponder responder;
    form->LoadSettingsFile(file);
    // The full list is compared, so a second message box would fail the test as well as a missing
    // one.
    QCOMPARE(responder.texts(), message.isEmpty() ? QStringList() : QStringList{message.arg(file)});
    QCOMPARE(controls(*form), defaultsWith(changes));
    // value() gives an empty string for a row that does not name TerminalOnly, which counts as
    // board mode.
    verifyConnectMode(*form, changes.value("TerminalOnly") == "1");
}

// A missing element means "leave it", not "set it to the default". The three settings are moved
// away from their defaults first, since otherwise the two could not be told apart.
void TestSettingsFile::reconnectLeftAsItIsWithoutElement()
{
    ui().connectTypeReconnect->trigger();
    ui().menuFilePage->trigger();
    ui().editSendLineDelay->setValue(7);
    const QString file = path(QStringLiteral("older.quarn"));
    QVERIFY(writeFile(file, settingsXml("<Parity>Odd</Parity><TerminalOnly>off</TerminalOnly>")));
    ModalResponder responder;
    form->LoadSettingsFile(file);
    QCOMPARE(responder.texts(), QStringList());
    QCOMPARE(controls(*form), defaultsWith({{"Parity", "Odd"},
                                            {"Reconnect", "on"},
                                            {"FilePage", "on"},
                                            {"FilePageShown", "on"},
                                            {"SendLineDelay", "7"}}));
}

void TestSettingsFile::loadFailsPartway()
{
    const QString file = path(QStringLiteral("nested.quarn"));
    // The element inside CRLF is what stops the load, as a setting must hold plain text. The
    // document is well formed, so this shows up only when that setting's turn comes. AssertProg
    // stands first in the file and is still not applied.
    QVERIFY(writeFile(file, settingsXml("<AssertProg>on</AssertProg><CRLF><on/></CRLF><Parity>Odd</Parity>"
                                        "<TerminalOnly>on</TerminalOnly>")));
    ModalResponder responder;
    form->LoadSettingsFile(file);
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("Cannot open settings file: ") + file});
    // Read in table order: Parity comes before CRLF and stays, those after it are not reached.
    QCOMPARE(controls(*form), defaultsWith({{"Parity", "Odd"}}));
    verifyConnectMode(*form, false);
}

// A name that is no UTF-8, as the command line gives it, is opened by its bytes, not reported
// missing.
void TestSettingsFile::loadByBytesOfItsName()
{
    // The byte e9 followed by a full stop is not valid UTF-8, so an ordinary conversion to QString
    // and back would give a different name. The same NativeFileName::decode() result serves for
    // writing and for loading.
    const QByteArray bytes = QFile::encodeName(folder->path()) + "/caf\xe9.quarn";
    {
        QFile file;
        QVERIFY(NativeFileName::open(file, NativeFileName::decode(bytes), QIODevice::WriteOnly));
        QVERIFY(file.write(settingsXml("<Baud>4800</Baud>")) > 0);
    }
    ModalResponder responder;
    form->LoadSettingsFile(NativeFileName::decode(bytes));
    QCOMPARE(responder.texts(), QStringList());
    QCOMPARE(controls(*form), defaultsWith({{"Baud", "4800"}}));
}

// The names are relative to the row's folder, where loadReportsPath() creates the folder, the link
// and the pipe. A link without a target counts as missing, while a folder exists and fails only on
// opening.
void TestSettingsFile::loadReportsPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "missing.quarn"
                                  << "Could not find file: %1";
    QTest::newRow("into a missing folder") << "no/such/folder/s.quarn"
                                           << "Could not find file: %1";
    QTest::newRow("folder") << "folder.quarn"
                            << "Cannot open settings file: %1";
    QTest::newRow("dangling link") << "dangling.quarn"
                                   << "Could not find file: %1";
    // The slash in the closing tag splits the name, so the path leads through a folder that does
    // not exist. The message must show the tags as typed.
    QTest::newRow("markup in the name") << "<h1 style=color:red>big</h1>.quarn"
                                        << "Could not find file: %1";
    // Refused before it is opened: the open would wait for a writer for ever.
    QTest::newRow("named pipe")
        << "pipe.quarn"
        << "Settings file refused: %1\nIt is a named pipe (FIFO), not a regular file.";
    // Escaped, the line break cannot make the rest of the name read as a line of the message.
    QTest::newRow("line break in the name") << "gone\nLoaded.quarn"
                                            << "Could not find file: %1";
}

void TestSettingsFile::loadReportsPath()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QVERIFY(QDir(folder->path()).mkpath(QStringLiteral("folder.quarn")));
    // The link's target is never created, so the link exists but leads nowhere.
    QFile::link(path(QStringLiteral("gone.quarn")), path(QStringLiteral("dangling.quarn")));
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.quarn"))).constData(), 0600), 0);

    ModalResponder responder;
    form->LoadSettingsFile(path(name));
    // The line break is expected as the four characters \x0a; rows without one are compared with
    // their plain path.
    QCOMPARE(responder.texts(),
             QStringList{message.arg(path(name).replace(QLatin1Char('\n'), QLatin1String("\\x0a")))});
    const SeenBox& box = responder.boxes.first();
    QCOMPARE(box.title, QStringLiteral("Error"));
    // As plain text, markup in a path is shown letter by letter and not laid out.
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(box.modal);
    QCOMPARE(controls(*form), kDefaults);
}

// The second column is the port name as the message quotes it, after escaping, which need not be
// the bytes in the fixture.
void TestSettingsFile::hostileFile_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("refused");
    // Laid out as rich text, the tables took a minute and more before the window showed.
    QTest::newRow("nested tables in a port name")
        << "nested-tables.quarn" << QStringLiteral("<table><tr><td>").repeated(20) + QStringLiteral("x");
    // Escaped, the line break cannot make the rest read as a message of its own.
    QTest::newRow("line break in a port name") << "line-break-in-port.quarn"
                                               << "/dev/ttyUSB0\\x0aSettings loaded.";
}

void TestSettingsFile::hostileFile()
{
    QFETCH(QString, fixture);
    QFETCH(QString, refused);
    // QFINDTESTDATA gives an empty string when the fixture is not found. Without the check below
    // it, loading would do nothing and the cause would be hard to see.
    const QString file = QFINDTESTDATA(QStringLiteral("hostile/") + fixture);
    QVERIFY(!file.isEmpty());
    ModalResponder responder;
    form->LoadSettingsFile(file);
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes.first().format, Qt::PlainText);
    // Only the start of the message is compared, up to the quoted name, so this test does not
    // depend on the wording of the reason.
    QVERIFY2(responder.boxes.first().text.startsWith(QStringLiteral("Cannot add \"%1\": ").arg(refused)),
             qPrintable(responder.boxes.first().text));
    QCOMPARE(controls(*form), kDefaults);
}

void TestSettingsFile::saveReportsPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("into a missing folder") << "no/such/folder/s.quarn";
    QTest::newRow("folder") << "folder.quarn";
    QTest::newRow("read-only file") << "readonly.quarn";
}

// The read-only file is created for each row, so its content is checked even when the save goes to
// another path.
void TestSettingsFile::saveReportsPath()
{
    QFETCH(QString, name);
    QVERIFY(QDir(folder->path()).mkpath(QStringLiteral("folder.quarn")));
    const QString readOnly = path(QStringLiteral("readonly.quarn"));
    QVERIFY(writeFile(readOnly, "kept"));
    // Swapping in a new file by renaming needs write permission on the folder alone. This row
    // therefore checks that the save respects the permission of the file itself.
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    if (name == QLatin1String("readonly.quarn") && geteuid() == 0)
        QSKIP("permissions do not bind the superuser");

    ModalResponder responder;
    form->SaveSettingsFile(path(name));
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("Cannot open settings file: ") + path(name)});
    QCOMPARE(responder.boxes.first().title, QStringLiteral("Error"));
    QCOMPARE(readAll(readOnly), QByteArray("kept"));
    QVERIFY(QFileInfo(path(QStringLiteral("folder.quarn"))).isDir());
}

// The save fails while the document is being written, not when the file is opened, so the old
// content survives only if it is not cut beforehand.
void TestSettingsFile::failedSaveKeepsOldFile()
{
    const QString file = path(QStringLiteral("good.quarn"));
    QVERIFY(writeFile(file, "good"));
    // A character that XML cannot carry, typed into the baud box.
    ui().cbUartBaud->setEditText(QStringLiteral("96\x01"));
    ModalResponder responder;
    form->SaveSettingsFile(file);
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("Cannot open settings file: ") + file});
    QCOMPARE(readAll(file), QByteArray("good"));
    // The old file must be the only one in the folder: a temporary file left behind by the failed
    // save would be listed here.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{QStringLiteral("good.quarn")});
}

void TestSettingsFile::emptyPathDoesNothing()
{
    // An empty path could turn into a file in the current folder, so its entries, hidden ones
    // included, are compared before and after.
    const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);
    ModalResponder responder;
    form->SaveSettingsFile(QString());
    form->LoadSettingsFile(QString());
    // Gives a message or write put off to the event loop the time to happen before the checks.
    QTest::qWait(50);
    QCOMPARE(responder.texts(), QStringList());
    QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), before);
    QCOMPARE(controls(*form), kDefaults);
}

void TestSettingsFile::commands_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("buttons") << false;
    QTest::newRow("menu entries") << true;
}

// Saves and loads through the dialogs, once by button and once by menu entry. Each half has its
// own block, so its responder records just that half's titles and messages.
void TestSettingsFile::commands()
{
    QFETCH(bool, fromMenu);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const QString file = path(QStringLiteral("command.quarn"));
    ui().buttonCRLF->setChecked(true);
    {
        ModalResponder responder(file);
        // Focus is put on another control first, so finding it on memoText afterwards shows that
        // the command moved it.
        ui().cbUartBaud->setFocus();
        fromMenu ? ui().menuSaveSettings->trigger() : ui().buttonSaveSettings->click();
        QCOMPARE(responder.dialogTitles, QStringList{QStringLiteral("Save Settings")});
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(form->focusWidget(), ui().memoText);
    }
    QVERIFY(readAll(file).contains("<CRLF>on</CRLF>"));

    // Both boxes are set against the file just saved, which has them on, so the load has something
    // to change back.
    ui().buttonCRLF->setChecked(false);
    ui().buttonLocalEcho->setChecked(false);
    // setChecked() emits no clicked(), so the flag still differs from what the box showed a moment
    // ago. The 1 expected further down can then come only from the load command.
    QCOMPARE(form->useCrLf, 0);
    {
        ModalResponder responder(file);
        ui().cbUartBaud->setFocus();
        fromMenu ? ui().menuLoadSettings->trigger() : ui().buttonLoadSettings->click();
        QCOMPARE(responder.dialogTitles, QStringList{QStringLiteral("Load Settings")});
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(form->focusWidget(), ui().memoText);
    }
    QVERIFY(ui().buttonCRLF->isChecked());
    QVERIFY(ui().buttonLocalEcho->isChecked());
    // The load was applied: the flags follow the boxes.
    QCOMPARE(form->useCrLf, 1);
    QCOMPARE(form->localEcho, 1);
}

// A failed load still ends by applying what the controls show. The file changed nothing, so
// useCrLf becomes 1 from the box checked beforehand, and localEcho from its default.
void TestSettingsFile::loadCommandAppliesAfterFailure()
{
    ui().buttonCRLF->setChecked(true);
    const QString file = path(QStringLiteral("missing.quarn"));
    ModalResponder responder(file);
    ui().buttonLoadSettings->click();
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("Could not find file: ") + file});
    QCOMPARE(form->useCrLf, 1);
    QCOMPARE(form->localEcho, 1);
}

// Without a file name the responder cancels the dialogs. Unlike a failed load, a cancelled one
// applies nothing, so useCrLf stays 0 although the box is checked.
void TestSettingsFile::cancelledCommandsChangeNothing()
{
    ui().buttonCRLF->setChecked(true);
    ModalResponder responder;
    ui().buttonSaveSettings->click();
    ui().buttonLoadSettings->click();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(responder.dialogTitles,
             (QStringList{QStringLiteral("Save Settings"), QStringLiteral("Load Settings")}));
    QCOMPARE(responder.texts(), QStringList());
    QCOMPARE(form->useCrLf, 0);
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList());
}

void TestSettingsFile::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("message");

    // The names between percent signs are replaced in commandLine(), because the folder they point
    // into is created only by init(). A file is loaded for exactly one argument that is not empty;
    // two arguments or an empty one are passed over without a message.
    QTest::newRow("no argument") << QStringList() << false << QString();
    QTest::newRow("settings file") << QStringList{"%FILE%"} << true << QString();
    QTest::newRow("missing file") << QStringList{"%MISSING%"} << false << "Could not find file: %MISSING%";
    QTest::newRow("empty argument") << QStringList{""} << false << QString();
    QTest::newRow("two arguments") << QStringList{"%FILE%", "%FILE%"} << false << QString();
}

void TestSettingsFile::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, loads);
    QFETCH(QString, message);
    // init() has already built a form without arguments. It is dropped, since the command line is
    // read while a form is being constructed.
    form.reset();

    const QString file = path(QStringLiteral("start.quarn"));
    const QString missing = path(QStringLiteral("missing.quarn"));
    QVERIFY(writeFile(file, settingsXml("<Baud>115200</Baud><Parity>Odd</Parity><CRLF>on</CRLF>"
                                        "<AssertReset>on</AssertReset><TerminalOnly>on</TerminalOnly>")));
    arguments.replaceInStrings(QStringLiteral("%FILE%"), file);
    arguments.replaceInStrings(QStringLiteral("%MISSING%"), missing);
    message.replace(QStringLiteral("%MISSING%"), missing);

    ModalResponder responder;
    {
        const CommandLine commandLine(arguments);
        // Checks that Qt really sees the new arguments; mid(1) leaves out the program name.
        // Otherwise the rows that expect no load would pass without having tested anything.
        QCOMPARE(QCoreApplication::arguments().mid(1), arguments);
        form = std::make_unique<TForm1>();
    }
    QCOMPARE(responder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!responder.boxes.isEmpty()) {
        // The message comes up while the form is still being constructed, so no window may be
        // visible behind it yet.
        QVERIFY(!responder.boxes.first().windowShown);
        QCOMPARE(responder.boxes.first().title, QStringLiteral("Error"));
    }
    const Controls changes{
        {"Baud", "115200"}, {"Parity", "Odd"}, {"CRLF", "on"}, {"AssertReset", "on"}, {"TerminalOnly", "1"}};
    QCOMPARE(controls(*form), loads ? defaultsWith(changes) : kDefaults);
    verifyConnectMode(*form, loads);
    // Only the controls: no device opened, no settings handler run.
    QCOMPARE(form->uartTerminal.IsOpen(), 0);
    QCOMPARE(form->uartBoard.IsOpen(), 0);
    QCOMPARE(form->useCrLf, 0);
    // The LocalEcho box shows on while its flag is still 0, because the flag follows only when the
    // settings are applied.
    QCOMPARE(form->localEcho, 0);
}

// The application gets the two globals instead of main's own argc and argv, which lets CommandLine
// change what arguments() returns. Options meant for Qt Test still reach it, since qExec() is
// given the real ones.
int main(int argc, char** argv)
{
    commandLine[0] = argv[0];
    QuarnApplication application(commandLineCount, commandLine.data());
    // Windows come and go from row to row. Without this, closing the last visible one could tell
    // the application to quit while tests are still to run.
    QApplication::setQuitOnLastWindowClosed(false);
    TestSettingsFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsfile.moc"
