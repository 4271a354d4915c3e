// SPDX-License-Identifier: MIT
#include "BoardProbe.h"
#include "Formquarn.h"
#include "FormquarnUi.h"
#include "IntegerConversionError.h"
#include "ModalResponder.h"
#include "RecordingApplication.h"
#include "TerminalView.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using Fields = QMap<QString, QString>;
using Flag = int TForm1::*;
// Makes the member pointer type known to Qt's meta-type system, so that a test row can carry
// &TForm1::useCrLf in a data column and QFETCH can read it back.
Q_DECLARE_METATYPE(Flag)

// The serial settings controls against the simulated board's first channel, opened by hand so that
// the firmware's status line shows what reached the device.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listChangeReachesOpenChannel_data();
    void listChangeReachesOpenChannel();
    void changesWhileClosedReachNoDevice();
    void typedRateNotInTheList();
    void badBaudTextWhileOpen_data();
    void badBaudTextWhileOpen();
    void badBaudTextWaitsForTheNextApply();
    void listWithoutEntryPassesAllOnes();
    void lineBoxesAreInverted_data();
    void lineBoxesAreInverted();
    void displayBoxesSetTheFlags_data();
    void displayBoxesSetTheFlags();
    void applyUartSettingsStartState();
    void presets_data();
    void presets();

private:
    // Takes the keyboard away from the terminal views, so a handler's focus move shows.
    void focusElsewhere() { form->ui->cbUartStopBits->setFocus(); }
    // QApplication::focusWidget() is null while none of the application's windows is active, so
    // this answers false for a form that is not in front. That is why init() waits for activation.
    bool viewHasFocus() const { return QApplication::focusWidget() == form->ui->memoText; }
    // Controls away from every preset and start value.
    void scrambleControls(bool crLf);

    // The probe is built on the form, so it has to go first. cleanup() does this explicitly, and
    // the declaration order gives the same result, since members are destroyed in reverse.
    std::unique_ptr<TForm1> form;
    std::unique_ptr<BoardProbe> probe;
};

// Runs before each data row as well as each plain test, so every row starts with a fresh form
// showing its start values and with no channel opened yet.
void TestSettings::init()
{
    form = std::make_unique<TForm1>();
    // No tick may disconnect or refresh behind the test's back.
    form->ui->Timer1->stop();
    probe = std::make_unique<BoardProbe>(*form);
    form->show();
    // Without an active window the focus checks would fail whatever the handlers do.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestSettings::cleanup()
{
    probe.reset();
    form.reset();
}

// With no channel open this changes the controls alone. setChecked() leaves the flags and the
// device's lines as they were, so presets() follows up with ApplyUartSettings() and
// UpdateBoardControl() to bring the device into the same state.
void TestSettings::scrambleControls(bool crLf)
{
    form->ui->cbUartBaud->setEditText(QStringLiteral("115200"));
    form->ui->cbUartFlowControl->setCurrentIndex(3);
    form->ui->cbUartParity->setCurrentIndex(2);
    form->ui->cbUartStopBits->setCurrentIndex(2);
    form->ui->cbUartDataBits->setCurrentIndex(1);
    form->ui->buttonAssertRTS->setChecked(true);
    form->ui->buttonAssertDTR->setChecked(true);
    // The caller passes the opposite of what it expects later, so a preset that leaves this box
    // alone is noticed.
    form->ui->buttonCRLF->setChecked(crLf);
    form->ui->buttonLocalEcho->setChecked(false);
    form->ui->buttonEnableSPY->setChecked(true);
    form->ui->buttonAssertReset->setChecked(true);
    form->ui->buttonAssertProg->setChecked(true);
}

// The rows leave out the values the device already has after ApplyUartSettings(), namely 9600,
// rtscts, none, 8 and 1. The test insists on a visible change, so a row such as flow index 1 would
// fail before the list is touched.
void TestSettings::listChangeReachesOpenChannel_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("baud picked") << "cbUartBaud" << 9 << "baud"
                                 << "115200";
    QTest::newRow("flow none") << "cbUartFlowControl" << 0 << "flow"
                               << "none";
    QTest::newRow("flow DTR/DSR") << "cbUartFlowControl" << 2 << "flow"
                                  << "dtrdsr";
    QTest::newRow("flow XON/XOFF") << "cbUartFlowControl" << 3 << "flow"
                                   << "xonxoff";
    QTest::newRow("parity odd") << "cbUartParity" << 1 << "parity"
                                << "odd";
    QTest::newRow("parity space") << "cbUartParity" << 4 << "parity"
                                  << "space";
    QTest::newRow("data bits 7") << "cbUartDataBits" << 1 << "data"
                                 << "7";
    QTest::newRow("data bits 5") << "cbUartDataBits" << 3 << "data"
                                 << "5";
    QTest::newRow("stop bits 1.5") << "cbUartStopBits" << 1 << "stop"
                                   << "1.5";
    QTest::newRow("stop bits 2") << "cbUartStopBits" << 2 << "stop"
                                 << "2";
}

// The list is found by its object name, which lets one body serve five combo boxes. Setting the
// index fires the same change signal as a user's choice, and the firmware's own report then shows
// whether the handler sent the value.
void TestSettings::listChangeReachesOpenChannel()
{
    QFETCH(QString, list);
    QFETCH(int, index);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QVERIFY(probe->openTerminal());
    form->ApplyUartSettings();
    // Guards against a row that proves nothing: if the device already reported the value, the
    // comparison after the change would pass even with a dead handler.
    QVERIFY(probe->status().value(field) != value);
    focusElsewhere();

    form->findChild<QComboBox*>(list)->setCurrentIndex(index);

    QCOMPARE(probe->status().value(field), value);
    // The handler hands the keyboard back to the terminal view after a choice. In the stop bits
    // rows the focus starts on the changed list itself.
    QVERIFY(viewHasFocus());
}

// Compares three reports from the device: before closing, after reopening, and after an explicit
// apply. Equality of the first two shows that neither the handlers nor the reopening sent
// anything; the third shows that the controls kept the changes.
void TestSettings::changesWhileClosedReachNoDevice()
{
    QVERIFY(probe->openTerminal());
    form->ApplyUartSettings();
    const Fields before = probe->status();
    QVERIFY(!before.isEmpty());
    probe->closeAll();
    focusElsewhere();

    form->ui->cbUartParity->setCurrentIndex(1);
    // The focus move does not depend on an open channel.
    QVERIFY(viewHasFocus());
    form->ui->cbUartFlowControl->setCurrentIndex(3);
    form->ui->cbUartDataBits->setCurrentIndex(1);
    form->ui->cbUartStopBits->setCurrentIndex(2);
    form->ui->cbUartBaud->setEditText(QStringLiteral("57600"));
    // click() is needed here, because setChecked() would not run the handler whose silence is
    // being tested.
    form->ui->buttonAssertRTS->click();
    form->ui->buttonAssertDTR->click();

    QVERIFY(probe->openTerminal());
    QCOMPARE(probe->status(), before);
    // What the controls show was kept for the next connect.
    form->ApplyUartSettings();
    const Fields after = probe->status();
    QCOMPARE(after.value("baud"), "57600");
    QCOMPARE(after.value("parity"), "odd");
    QCOMPARE(after.value("flow"), "xonxoff");
    QCOMPARE(after.value("data"), "7");
    QCOMPARE(after.value("stop"), "2");
    // A ticked box reads back as 0, because the line boxes are inverted; lineBoxesAreInverted()
    // covers that on its own.
    QCOMPARE(after.value("rts"), "0");
    QCOMPARE(after.value("dtr"), "0");
}

// Typing differs from picking in two ways: the rate need not be in the list, and the focus stays
// in the field until Return is pressed.
void TestSettings::typedRateNotInTheList()
{
    QVERIFY(probe->openTerminal());
    form->ApplyUartSettings();
    QLineEdit* edit = form->ui->cbUartBaud->lineEdit();
    edit->setFocus();
    // With the old text selected, the first digit replaces it in one step and the text grows 5,
    // 57, 576, 5760, 57601, each a valid integer. Emptying the field first would pass through an
    // empty text, which raises the message box while the channel is open.
    edit->selectAll();

    QTest::keyClicks(edit, QStringLiteral("57601"));

    QCOMPARE(form->ui->cbUartBaud->currentText(), "57601");
    QCOMPARE(probe->status().value("baud"), "57601");
    // The keyboard stays in the field while the user types, so no digit goes to the terminal.
    QVERIFY(form->ui->cbUartBaud->hasFocus());

    RecordingApplication::instance().failures.clear();
    {
        // Has to be in place before the key press, since the modal box opens as a result of it.
        ModalResponder responder;
        QTest::keyClick(edit, Qt::Key_X);
        // Comparing the whole list also proves that the one bad key raised exactly one box. The
        // doubled quotes are part of the message.
        QTRY_COMPARE(responder.texts(),
                     QStringList{QStringLiteral("''57601x'' is not a valid integer value.")});
    }
    // The list was emptied just before the key press, so an entry here would mean that the error
    // got past the handler.
    QCOMPARE(RecordingApplication::instance().failures, QStringList());
    // The device keeps the last rate that could be converted.
    QCOMPARE(probe->status().value("baud"), "57601");

    // Given back by the window system once the box has gone.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Removing the x makes the text 57601 again. The field still keeps the focus, as with typed
    // digits; the Return that follows is what moves it to the terminal view.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(form->ui->cbUartBaud->hasFocus());
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(viewHasFocus());
}

// Each text must be refused as a whole. "9600x" and "9600.5" rule out a conversion that stops at
// the first bad character and takes 9600, and 4294967296 is 2^32, one more than 32 bits can hold.
void TestSettings::badBaudTextWhileOpen_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "fast";
    QTest::newRow("trailing letter") << "9600x";
    QTest::newRow("fraction") << "9600.5";
    QTest::newRow("beyond 32 bits") << "4294967296";
}

// The same bad text is met in two ways. The combo box's handler turns the error into a message
// box, while ApplyUartSettings() and ApplyAllSettings() called directly let the exception out to
// their caller.
void TestSettings::badBaudTextWhileOpen()
{
    QFETCH(QString, text);
    const QString message = QStringLiteral("''%1'' is not a valid integer value").arg(text);
    QVERIFY(probe->openTerminal());
    form->ApplyUartSettings();
    // Changed while closed, so only an apply that gets past the baud rate would send it.
    probe->closeAll();
    // Odd parity now waits in the control while the device still has none. If the device reports
    // odd at the end, an apply went on after the failed conversion.
    form->ui->cbUartParity->setCurrentIndex(1);
    QVERIFY(probe->openTerminal());
    focusElsewhere();

    RecordingApplication::instance().failures.clear();
    {
        ModalResponder responder;
        form->ui->cbUartBaud->setEditText(text);
        // Shown by the handler itself, before the combo box's signal returns.
        QCOMPARE(responder.texts(), QStringList{message + '.'});
    }
    QCOMPARE(RecordingApplication::instance().failures, QStringList());
    // A failed conversion must end the handler before it moves the focus. With the channel closed,
    // the same kind of text does let the focus move, as badBaudTextWaitsForTheNextApply() shows.
    QVERIFY(!viewHasFocus());
    // A completed ApplyAllSettings() sets this flag to 1 from the ticked box, so finding 0 at the
    // end shows that the exception came before that step.
    form->localEcho = 0;
    QVERIFY_THROWS_EXCEPTION(IntegerConversionError, form->ApplyUartSettings());
    QVERIFY_THROWS_EXCEPTION(IntegerConversionError, form->ApplyAllSettings());

    const Fields status = probe->status();
    QCOMPARE(status.value("baud"), "9600");
    QCOMPARE(status.value("parity"), "none");
    QCOMPARE(form->localEcho, 0);
}

// With no open channel the text is not converted: the handler finishes with its focus move and
// ApplyAllSettings() gets through to the display flags. The error appears once a channel is open
// and the rate is really needed.
void TestSettings::badBaudTextWaitsForTheNextApply()
{
    focusElsewhere();
    form->ui->cbUartBaud->setEditText(QStringLiteral("fast"));
    QVERIFY(viewHasFocus());
    form->ApplyAllSettings();
    QCOMPARE(form->localEcho, 1);

    QVERIFY(probe->openTerminal());
    QVERIFY_THROWS_EXCEPTION(IntegerConversionError, form->ApplyUartSettings());
}

// A parity of all ones is refused by the library but recorded by the channel, so the next data-bits
// change, which sends the recorded parity along, is refused too; a skipped or zeroed code would let
// it through.
void TestSettings::listWithoutEntryPassesAllOnes()
{
    QVERIFY(probe->openTerminal());
    form->ApplyUartSettings();

    // Index -1 means that no entry is chosen. It goes out as parity 255, which
    // tst_settings_calls.cpp checks literally.
    form->ui->cbUartParity->setCurrentIndex(-1);
    form->ui->cbUartDataBits->setCurrentIndex(1);
    QCOMPARE(probe->status().value("data"), "8");

    // Even parity replaces the recorded 255, so this call is accepted. It also carries the 7 data
    // bits recorded from the refused call, which is why both fields change at once.
    form->ui->cbUartParity->setCurrentIndex(2);
    const Fields status = probe->status();
    QCOMPARE(status.value("data"), "7");
    QCOMPARE(status.value("parity"), "even");
}

void TestSettings::lineBoxesAreInverted_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("field");
    QTest::newRow("RTS") << "buttonAssertRTS"
                         << "rts";
    QTest::newRow("DTR") << "buttonAssertDTR"
                         << "dtr";
}

// An unticked box gives a line value of 1 and a ticked one 0. The body goes through a click on, a
// click off, and then a tick set by code.
void TestSettings::lineBoxesAreInverted()
{
    QFETCH(QString, box);
    QFETCH(QString, field);
    auto* check = form->findChild<QCheckBox*>(box);
    QVERIFY(probe->openTerminal());
    form->ApplyUartSettings();
    QCOMPARE(probe->status().value(field), "1");
    focusElsewhere();

    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(check->isChecked());
    QCOMPARE(probe->status().value(field), "0");
    QVERIFY(viewHasFocus());
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(probe->status().value(field), "1");

    // A tick set by code emits no clicked signal, so the device still reports 1 until the next
    // ApplyUartSettings() reads the box.
    check->setChecked(true);
    QCOMPARE(probe->status().value(field), "1");
    form->ApplyUartSettings();
    QCOMPARE(probe->status().value(field), "0");
}

void TestSettings::displayBoxesSetTheFlags_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<Flag>("flag");
    QTest::newRow("Use CR LF") << "buttonCRLF" << &TForm1::useCrLf;
    QTest::newRow("Local Echo") << "buttonLocalEcho" << &TForm1::localEcho;
}

// Two clicks cover both directions, whichever state the box starts in. The data row names the flag
// through a member pointer, so one body checks both boxes.
void TestSettings::displayBoxesSetTheFlags()
{
    QFETCH(QString, box);
    QFETCH(Flag, flag);
    auto* check = form->findChild<QCheckBox*>(box);
    for (int click = 0; click < 2; ++click) {
        focusElsewhere();
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE((*form).*flag, check->isChecked() ? 1 : 0);
        QVERIFY(viewHasFocus());
    }
    // Setting the box from code must leave the flag behind. Code that changes these boxes
    // therefore has to update the flags itself, as the presets do.
    const int kept = (*form).*flag;
    check->setChecked(!check->isChecked());
    QCOMPARE((*form).*flag, kept);
}

// The device is first moved away from every start value by direct calls to the channel, which
// leave the controls alone. Every expected field must then have been written by
// ApplyUartSettings(); for instance, the baud rate goes from 300 back to 9600.
void TestSettings::applyUartSettingsStartState()
{
    QVERIFY(probe->openTerminal());
    form->uartTerminal.SetBaudRate(300);
    form->uartTerminal.SetFlowControl(0);
    form->uartTerminal.SetParity(1);
    form->uartTerminal.SetStopBits(2);
    form->uartTerminal.SetDataBits(3);
    form->uartTerminal.SetRts(0);
    form->uartTerminal.SetDtr(0);
    focusElsewhere();

    form->ApplyUartSettings();

    const Fields expected = {{"baud", "9600"},   {"data", "8"}, {"parity", "none"}, {"stop", "1"},
                             {"flow", "rtscts"}, {"rts", "1"},  {"dtr", "1"}};
    Fields status = probe->status();
    // The control byte is not the terminal channel's business.
    status.remove("ctl");
    QCOMPARE(status, expected);
    QCOMPARE(form->useCrLf, 0);
    QCOMPARE(form->localEcho, 1);
    // Unlike the list and box handlers, ApplyUartSettings() leaves the focus where it was.
    QVERIFY(!viewHasFocus());
}

// Two menu entries in two connection states give four rows. flowIndex is the expected list
// position and flow the device's word for it: 1 goes with rtscts and 0 with none.
void TestSettings::presets_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<int>("flowIndex");
    QTest::addColumn<QString>("flow");
    QTest::addColumn<bool>("crLf");
    for (const bool connected : {true, false}) {
        const char* state = connected ? "connected" : "disconnected";
        QTest::addRow("9600 CTS/RTS %s", state)
            << "menuPresetCtsRts" << connected << "9600" << 1 << "rtscts" << false;
        QTest::addRow("4800 no flow control %s", state)
            << "menuPresetNoFlowControl" << connected << "4800" << 0 << "none" << true;
    }
}

// Controls, flags and device all start away from the preset's values, so each later check shows
// something the menu entry did. The controls and flags must end up the same whether or not a
// channel is open; the device changes only in the connected rows.
void TestSettings::presets()
{
    QFETCH(QString, entry);
    QFETCH(bool, connected);
    QFETCH(QString, baud);
    QFETCH(int, flowIndex);
    QFETCH(QString, flow);
    QFETCH(bool, crLf);
    scrambleControls(!crLf);
    QVERIFY(probe->openTerminal());
    QVERIFY(probe->openControl());
    form->ApplyUartSettings();
    form->UpdateBoardControl();
    const Fields before = probe->status();
    // Confirms that the scrambled board control state reached the device; otherwise the later
    // change to 06 would mean little.
    QCOMPARE(before.value("ctl"), "01");
    if (!connected)
        probe->closeAll();
    // The flags are set by hand because scrambleControls() does not touch them. For a preset that
    // expects CR LF the flag starts at 0, otherwise at 1.
    form->useCrLf = crLf ? 0 : 1;
    form->localEcho = 0;
    focusElsewhere();

    form->findChild<QAction*>(entry)->trigger();

    const FormquarnUi& ui = *form->ui;
    QCOMPARE(ui.cbUartBaud->currentText(), baud);
    QCOMPARE(ui.cbUartFlowControl->currentIndex(), flowIndex);
    QCOMPARE(ui.cbUartParity->currentIndex(), 0);
    QCOMPARE(ui.cbUartStopBits->currentIndex(), 0);
    QCOMPARE(ui.cbUartDataBits->currentIndex(), 0);
    QVERIFY(!ui.buttonAssertRTS->isChecked());
    QVERIFY(!ui.buttonAssertDTR->isChecked());
    QCOMPARE(ui.buttonCRLF->isChecked(), crLf);
    QVERIFY(ui.buttonLocalEcho->isChecked());
    QVERIFY(ui.buttonEnableUART->isChecked());
    QVERIFY(!ui.buttonAssertReset->isChecked());
    QVERIFY(!ui.buttonAssertProg->isChecked());
    QVERIFY(ui.buttonAssertReset->isEnabled());
    QVERIFY(ui.buttonAssertProg->isEnabled());
    QCOMPARE(form->useCrLf, crLf ? 1 : 0);
    QCOMPARE(form->localEcho, 1);
    QVERIFY(viewHasFocus());

    if (connected) {
        const Fields expected = {{"baud", baud}, {"data", "8"}, {"parity", "none"}, {"stop", "1"},
                                 {"flow", flow}, {"rts", "1"},  {"dtr", "1"},       {"ctl", "06"}};
        QCOMPARE(probe->status(), expected);
    } else {
        // Reopening sends no settings, so an unchanged report, control byte included, shows that
        // the preset left the closed device alone.
        QVERIFY(probe->openTerminal());
        QCOMPARE(probe->status(), before);
    }
}

// The tests read RecordingApplication::instance(), so the application object has to be of that
// type.
WINDOW_TEST_MAIN(RecordingApplication, TestSettings)
#include "tst_settings.moc"
