// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "FormquarnUi.h"
#include "HoldQueue.h"
#include "ReceivedText.h"
#include "TerminalView.h"

void TForm1::AppendByte(std::uint8_t byte)
{
    // The hex entry goes first so a line end's entry stays on the row it ends.
    ui->memoHex->insertAtCaret(ReceivedText::Hex(byte));
    if (ReceivedText::EndsLine(byte, useCrLf)) {
        ui->memoText->newLine();
        ui->memoHex->newLine();
        return;
    }
    const QStringView text = ReceivedText::Text(byte);
    if (!text.isEmpty())
        ui->memoText->insertAtCaret(text);
}

void TForm1::AppendBytes(const std::uint8_t* bytes, std::int32_t count)
{
    // The views get each line's piece in one insertion; a line end's hex entry joins the piece of
    // the line it ends, as it does byte by byte.
    ReceivedText::Split(bytes, count, useCrLf, [this](const ReceivedText::Run& run) {
        ui->memoHex->append(run.hex);
        ui->memoText->append(run.text);
        if (run.endsLine) {
            ui->memoText->newLine();
            ui->memoHex->newLine();
        }
    });
}

void TForm1::DisplayReceived(const std::uint8_t* bytes, std::int32_t count)
{
    if (holding) {
        holdQueue->pushBytes(bytes, count, std::chrono::system_clock::now());
        NoteHeld();
        return;
    }
    BeginRender();
    AppendBytes(bytes, count);
    EndRender();
}

void TForm1::DisplayEcho(std::uint8_t byte)
{
    if (holding) {
        holdQueue->pushBytes(&byte, 1, std::chrono::system_clock::now());
        NoteHeld();
        return;
    }
    BeginRender();
    AppendByte(byte);
    EndRender();
}

void TForm1::BeginRender()
{
    ui->memoText->caretToEnd();
    ui->memoHex->caretToEnd();
    ui->memoText->beginUpdate();
    ui->memoHex->beginUpdate();
}

void TForm1::EndRender()
{
    TerminalView& text = *ui->memoText;
    TerminalView& hex = *ui->memoHex;
    // The hex view is trimmed first; each view keeps its own history length.
    hex.trimToRowLimit();
    text.trimToRowLimit();
    text.endUpdate();
    hex.endUpdate();
    text.caretToEnd();
    hex.caretToEnd();
}
