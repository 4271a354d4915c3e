// SPDX-License-Identifier: MIT
#include "FilteredText.h"

#include "ReceivedText.h"
#include "TerminalView.h"

FilteredText::FilteredText(TerminalView& view, bool useCrLf, const TextStyle& style)
    : view(view), useCrLf(useCrLf), style(style)
{
}

void FilteredText::shown(const std::uint8_t* bytes, int count)
{
    // Text goes in before the line break, since a run that ends a line also carries that line's
    // text. Each piece takes the style set last.
    ReceivedText::Split(bytes, count, useCrLf, [this](const ReceivedText::Run& run) {
        view.append(run.text, style);
        if (run.endsLine)
            view.newLine();
    });
}

void FilteredText::styled(const TextStyle& newStyle)
{
    style = newStyle;
}
