// SPDX-License-Identifier: MIT
#ifndef FILTEREDTEXT_H
#define FILTEREDTEXT_H

#include "AnsiFilter.h"

class TerminalView;

// Puts what the escape-sequence filter lets through into the text view as received bytes read
// there, drawn in the style in force.
class FilteredText : public AnsiFilter::Sink {
public:
    FilteredText(TerminalView& view, bool useCrLf, const TextStyle& style);

    void shown(const std::uint8_t* bytes, int count) override;
    void styled(const TextStyle& newStyle) override;

private:
    TerminalView& view;
    const bool useCrLf;
    TextStyle style;
};

#endif
