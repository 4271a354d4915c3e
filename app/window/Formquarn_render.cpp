// SPDX-License-Identifier: MIT
#include "Formquarn.h"

#include "AnsiFilter.h"
#include "FilteredText.h"
#include "FormquarnUi.h"
#include "HoldQueue.h"
#include "LineStamp.h"
#include "ReceivedText.h"
#include "TerminalView.h"

#include <optional>

void TForm1::AppendByte(std::uint8_t byte)
{
    if (ansiFilter || lineStamp) {
        AppendDecorated(&byte, 1, readClock());
        return;
    }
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

void TForm1::AppendBytes(const std::uint8_t* bytes, std::int32_t count,
                         std::chrono::system_clock::time_point readAt)
{
    if (ansiFilter || lineStamp) {
        AppendDecorated(bytes, count, readAt);
        return;
    }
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

void TForm1::AppendDecorated(const std::uint8_t* bytes, std::int32_t count,
                             std::chrono::system_clock::time_point readAt)
{
    // Every byte keeps its hex entry. A line end always ends an escape sequence, so both views
    // still break their lines at the same bytes, and a stamp before a line's first byte starts
    // that line in both.
    TerminalView& text = *ui->memoText;
    TerminalView& hex = *ui->memoHex;
    std::optional<FilteredText> filtered;
    if (ansiFilter)
        filtered.emplace(text, useCrLf, ansiFilter->style());
    ReceivedText::Split(bytes, count, useCrLf, [&](const ReceivedText::Run& run) {
        if (lineStamp && hex.atLineStart()) {
            const QStringView stamp = lineStamp->textFor(readAt);
            hex.append(stamp, LineStamp::kStyle);
            text.append(stamp, LineStamp::kStyle);
        }
        hex.append(run.hex);
        if (run.endsLine)
            hex.newLine();
        if (filtered) {
            ansiFilter->write(run.bytes, run.count, *filtered);
            return;
        }
        text.append(run.text);
        if (run.endsLine)
            text.newLine();
    });
}

void TForm1::RestartAnsiColours()
{
    if (!ansiFilter)
        return;
    if (ansiFilter->isHolding()) {
        BeginRender();
        FilteredText text(*ui->memoText, useCrLf, ansiFilter->style());
        ansiFilter->flush(text);
        EndRender();
    }
    ansiFilter->reset();
}

void TForm1::DisplayReceived(const std::uint8_t* bytes, std::int32_t count)
{
    DisplayReceived(bytes, count, readClock());
}

void TForm1::DisplayReceived(const std::uint8_t* bytes, std::int32_t count,
                             std::chrono::system_clock::time_point readAt)
{
    if (holding) {
        holdQueue->pushBytes(bytes, count, readAt);
        NoteHeld();
        return;
    }
    BeginRender();
    AppendBytes(bytes, count, readAt);
    EndRender();
}

void TForm1::DisplayEcho(std::uint8_t byte)
{
    if (holding) {
        holdQueue->pushBytes(&byte, 1, readClock());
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
