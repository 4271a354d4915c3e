// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FormquarnUi.h"
#include "IntegerConversionError.h"
#include "TerminalRenderer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

namespace {

// Any typed rate goes on, not only the listed ones; a text that is no number throws.
std::uint32_t baudRate(const QComboBox* list)
{
    return static_cast<std::uint32_t>(IntegerConversionError::toInt32(list->currentText()));
}

// The position goes to the setter unchanged, so a list with no chosen entry (-1) reaches it as
// all ones in the setter's width.
template <typename Code> Code listCode(const QComboBox* list)
{
    return static_cast<Code>(list->currentIndex());
}

// A ticked "Assert" box clears its line; in the start state, both unticked, both lines are asserted.
std::uint32_t lineLevel(const QCheckBox* box)
{
    return box->isChecked() ? 0 : 1;
}

int boxState(const QCheckBox* box)
{
    return box->isChecked() ? 1 : 0;
}

} // namespace

void TForm1::onButtonUartChangeBaud()
{
    ApplyBaudText();
    FocusActiveView();
}

void TForm1::cbUartBaudTextChanged()
{
    // Typing keeps the keyboard in the field: moved to the terminal after the first digit, the
    // rest of the rate would go to the device. A picked entry or Enter gives it back.
    if (ui->cbUartBaud->hasFocus())
        ApplyBaudText();
    else
        onButtonUartChangeBaud();
}

void TForm1::ApplyBaudText()
{
    if (uartTerminal.IsOpen() == 1)
        uartTerminal.SetBaudRate(baudRate(ui->cbUartBaud));
}

void TForm1::onButtonUartChangeFlow()
{
    if (uartTerminal.IsOpen() == 1)
        uartTerminal.SetFlowControl(listCode<std::uint16_t>(ui->cbUartFlowControl));
    FocusActiveView();
}

void TForm1::onButtonUartChangeDataBits()
{
    if (uartTerminal.IsOpen() == 1)
        uartTerminal.SetDataBits(listCode<std::uint8_t>(ui->cbUartDataBits));
    FocusActiveView();
}

void TForm1::onButtonUartChangeStopBits()
{
    if (uartTerminal.IsOpen() == 1)
        uartTerminal.SetStopBits(listCode<std::uint8_t>(ui->cbUartStopBits));
    FocusActiveView();
}

void TForm1::onButtonUartChangeParity()
{
    if (uartTerminal.IsOpen() == 1)
        uartTerminal.SetParity(listCode<std::uint8_t>(ui->cbUartParity));
    FocusActiveView();
}

// A closed channel records the level without reaching a device, so no open test is needed.
void TForm1::onButtonUartAssertRTS()
{
    uartTerminal.SetRts(lineLevel(ui->buttonAssertRTS));
    FocusActiveView();
}

void TForm1::onButtonUartAssertDTR()
{
    uartTerminal.SetDtr(lineLevel(ui->buttonAssertDTR));
    FocusActiveView();
}

void TForm1::onButtonDisplayCRLF()
{
    useCrLf = boxState(ui->buttonCRLF);
    FocusActiveView();
}

void TForm1::onButtonDisplayLocalEcho()
{
    localEcho = boxState(ui->buttonLocalEcho);
    FocusActiveView();
}

void TForm1::onButtonDisplayTimeStamps()
{
    render->setTimeStamps(ui->buttonTimeStamps->isChecked());
    FocusActiveView();
}

void TForm1::onButtonDisplayAnsiColours()
{
    if (const bool on = ui->buttonAnsiColours->isChecked(); on != render->ansiColours()) {
        render->setAnsiColours(on);
        RestartLogEscapes();
    }
    FocusActiveView();
}

// Parity, stop bits and data bits travel together in one library call; this order decides
// which intermediate combinations reach the device.
void TForm1::ApplyUartSettings()
{
    uartTerminal.SetBaudRate(baudRate(ui->cbUartBaud));
    uartTerminal.SetFlowControl(listCode<std::uint16_t>(ui->cbUartFlowControl));
    uartTerminal.SetParity(listCode<std::uint8_t>(ui->cbUartParity));
    uartTerminal.SetStopBits(listCode<std::uint8_t>(ui->cbUartStopBits));
    uartTerminal.SetDataBits(listCode<std::uint8_t>(ui->cbUartDataBits));
    uartTerminal.SetRts(lineLevel(ui->buttonAssertRTS));
    uartTerminal.SetDtr(lineLevel(ui->buttonAssertDTR));
    useCrLf = boxState(ui->buttonCRLF);
    localEcho = boxState(ui->buttonLocalEcho);
}

void TForm1::ApplyAllSettings()
{
    onButtonUartChangeBaud();
    onButtonUartChangeFlow();
    onButtonUartChangeParity();
    onButtonUartChangeStopBits();
    onButtonUartChangeDataBits();
    onButtonUartAssertRTS();
    onButtonUartAssertDTR();
    onButtonDisplayCRLF();
    onButtonDisplayLocalEcho();
    onButtonBoardChange();
}

void TForm1::menuButtonBigMenuItems3SubItems2Click()
{
    ApplyPreset(9600, 1, false);
}

void TForm1::menuButtonBigMenuItems3SubItems3Click()
{
    ApplyPreset(4800, 0, true);
}

// Setting a list may run its change handler and that is harmless: ApplyAllSettings applies
// everything afterwards.
void TForm1::ApplyPreset(std::int32_t rate, int flowCode, bool crLf)
{
    ui->cbUartBaud->setCurrentText(QString::number(rate));
    ui->cbUartFlowControl->setCurrentIndex(flowCode);
    ui->cbUartParity->setCurrentIndex(0);
    ui->cbUartStopBits->setCurrentIndex(0);
    ui->cbUartDataBits->setCurrentIndex(0);
    ui->buttonAssertRTS->setChecked(false);
    ui->buttonAssertDTR->setChecked(false);
    ui->buttonCRLF->setChecked(crLf);
    ui->buttonLocalEcho->setChecked(true);
    ui->buttonEnableUART->setChecked(true);
    ui->buttonAssertReset->setChecked(false);
    ui->buttonAssertProg->setChecked(false);
    ApplyAllSettings();
    FocusActiveView();
}
