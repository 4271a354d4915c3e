// SPDX-License-Identifier: MIT
#include "TerminalRenderer.h"

#include "AnsiFilter.h"
#include "FilteredText.h"
#include "HoldQueue.h"
#include "LineStamp.h"
#include "ReceivedText.h"
#include "TerminalView.h"

#include <optional>

namespace {

// Held bytes are rendered this many at a time between a view's update brackets: few enough that
// a line without an end stays small before it is trimmed, many enough that releasing a full queue
// does not pay the brackets per byte.
constexpr int kReleaseSlice = 64 * 1024;

} // namespace

TerminalRenderer::TerminalRenderer(TerminalView& text, TerminalView& hex, const int& useCrLf,
                                   const ReadClock& clock)
    : holdQueue(std::make_unique<HoldQueue>()), text(text), hex(hex), useCrLf(useCrLf), clock(clock)
{
}

TerminalRenderer::~TerminalRenderer() = default;

void TerminalRenderer::received(const ReceivedBlock& block)
{
    display(block.bytes, block.count, block.readAt);
}

void TerminalRenderer::display(const std::uint8_t* bytes, std::int32_t count,
                               std::chrono::system_clock::time_point readAt)
{
    if (holding) {
        holdQueue->pushBytes(bytes, count, readAt);
        emit held();
        return;
    }
    begin();
    append(bytes, count, readAt);
    end();
}

void TerminalRenderer::echo(std::uint8_t byte)
{
    echo(&byte, 1);
}

void TerminalRenderer::echo(const std::uint8_t* bytes, std::int32_t count)
{
    if (holding) {
        holdQueue->pushBytes(bytes, count, clock());
        emit held();
        return;
    }
    begin();
    for (std::int32_t i = 0; i < count; ++i)
        appendByte(bytes[i]);
    end();
}

void TerminalRenderer::echoPaste(const QString& pasted)
{
    if (holding) {
        holdQueue->pushPastedText(pasted, clock());
        emit held();
        return;
    }
    text.paste(pasted);
}

void TerminalRenderer::showEnd()
{
    if (holding)
        return;
    text.caretToEnd();
    hex.caretToEnd();
    text.scrollCaretIntoView();
    hex.scrollCaretIntoView();
}

void TerminalRenderer::appendByte(std::uint8_t byte)
{
    if (ansiFilter || lineStamp) {
        appendDecorated(&byte, 1, clock());
        return;
    }
    // The hex entry goes first so a line end's entry stays on the row it ends.
    hex.insertAtCaret(ReceivedText::Hex(byte));
    if (ReceivedText::EndsLine(byte, useCrLf)) {
        text.newLine();
        hex.newLine();
        return;
    }
    const QStringView shown = ReceivedText::Text(byte);
    if (!shown.isEmpty())
        text.insertAtCaret(shown);
}

void TerminalRenderer::append(const std::uint8_t* bytes, std::int32_t count,
                              std::chrono::system_clock::time_point readAt)
{
    if (ansiFilter || lineStamp) {
        appendDecorated(bytes, count, readAt);
        return;
    }
    // The views get each line's piece in one insertion; a line end's hex entry joins the piece of
    // the line it ends, as it does byte by byte.
    ReceivedText::Split(bytes, count, useCrLf, [this](const ReceivedText::Run& run) {
        hex.append(run.hex);
        text.append(run.text);
        if (run.endsLine) {
            text.newLine();
            hex.newLine();
        }
    });
}

void TerminalRenderer::appendDecorated(const std::uint8_t* bytes, std::int32_t count,
                                       std::chrono::system_clock::time_point readAt)
{
    // Every byte keeps its hex entry. A line end always ends an escape sequence, so both views
    // still break their lines at the same bytes, and a stamp before a line's first byte starts
    // that line in both.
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

void TerminalRenderer::notice(const QString& line)
{
    begin();
    if (!hex.atLineStart()) {
        text.newLine();
        hex.newLine();
    }
    text.append(line);
    hex.append(line);
    text.newLine();
    hex.newLine();
    end();
}

void TerminalRenderer::restartColours()
{
    if (!ansiFilter)
        return;
    if (ansiFilter->isHolding()) {
        begin();
        FilteredText filtered(text, useCrLf, ansiFilter->style());
        ansiFilter->flush(filtered);
        end();
    }
    ansiFilter->reset();
}

void TerminalRenderer::clear()
{
    text.clear();
    hex.clear();
    if (ansiFilter)
        ansiFilter->reset();
}

void TerminalRenderer::setAnsiColours(bool on)
{
    if (on == ansiColours())
        return;
    if (on) {
        ansiFilter = std::make_unique<AnsiFilter>();
    } else {
        restartColours();
        ansiFilter.reset();
    }
}

void TerminalRenderer::setTimeStamps(bool on)
{
    if (!on)
        lineStamp.reset();
    else if (!lineStamp)
        lineStamp = std::make_unique<LineStamp>();
}

void TerminalRenderer::setHolding(bool down)
{
    holding = down;
    if (!down)
        release();
}

QString TerminalRenderer::holdStatusText() const
{
    return holdQueue->statusText();
}

void TerminalRenderer::release()
{
    HoldQueue::Taken taken = holdQueue->take();
    if (taken.dropped == 0 && taken.entries.empty())
        return;
    begin();
    if (taken.dropped > 0)
        notice(HoldQueue::dropNotice(taken.dropped));
    int sliced = 0;
    for (const HoldQueue::Entry& entry : taken.entries) {
        if (!entry.pastedText.isEmpty()) {
            // A paste's echo goes where the text view's caret is, which rendering keeps at the end.
            end();
            text.paste(entry.pastedText);
            begin();
            continue;
        }
        append(reinterpret_cast<const std::uint8_t*>(entry.bytes.constData()),
               std::int32_t(entry.bytes.size()), entry.time);
        sliced += int(entry.bytes.size());
        if (sliced >= kReleaseSlice) {
            end();
            begin();
            sliced = 0;
        }
    }
    end();
}

void TerminalRenderer::begin()
{
    text.caretToEnd();
    hex.caretToEnd();
    text.beginUpdate();
    hex.beginUpdate();
}

void TerminalRenderer::end()
{
    // The hex view is trimmed first; each view keeps its own history length.
    hex.trimToRowLimit();
    text.trimToRowLimit();
    text.endUpdate();
    hex.endUpdate();
    text.caretToEnd();
    hex.caretToEnd();
}
