// SPDX-License-Identifier: MIT
#include "TerminalPainter.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPalette>
#include <QtMath>
#include <algorithm>
#include <utility>

namespace {

// Draws wrapped rows of styled text on a fixed grid of cells. paintRows walks down from the top
// row; in each it fills the selection first, then cuts the row into spans of one style and one
// selection state for paintSpan. paintSpan gathers glyph indexes from the face that faceFor picked
// and draws them as one glyph run, leaving control characters and characters without a glyph to
// separate calls. setFont has to run before painting, as it measures the cell and makes the
// regular face from which the others derive.
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

// What a style's colours come to on this view: reverse swaps them, faint moves the text halfway
// to its background.
struct SpanColours {
    QColor text;
    QColor background;
    bool ownBackground = false;
};

SpanColours spanColours(const TextStyle& style, const QPalette& palette)
{
    const auto colour = [](TextStyle::Colour rgba, const QColor& view) {
        return rgba == TextStyle::kViewColour ? view : QColor::fromRgba(rgba);
    };
    SpanColours colours{colour(style.foreground, palette.color(QPalette::Text)),
                        colour(style.background, palette.color(QPalette::Base)),
                        style.background != TextStyle::kViewColour};
    // Reverse comes before faint, so faint text moves towards the background it is really drawn
    // on. Black on white with both gives text halfway between white and black, on black.
    if (style.has(TextStyle::Reverse)) {
        std::swap(colours.text, colours.background);
        colours.ownBackground = true;
    }
    if (style.has(TextStyle::Faint)) {
        colours.text.setRgbF((colours.text.redF() + colours.background.redF()) / 2,
                             (colours.text.greenF() + colours.background.greenF()) / 2,
                             (colours.text.blueF() + colours.background.blueF()) / 2);
    }
    return colours;
}

} // namespace

void TerminalPainter::setFont(const QFont& font)
{
    const QFontMetricsF metrics(font);
    // Neither size may be 0: paintRows steps down by the line height, and the view divides by
    // both.
    advance_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('0')));
    lineHeight_ = std::max(1, qCeil(metrics.lineSpacing()));
    ascent_ = qCeil(metrics.ascent());
    // Dropping the faces also drops their glyph caches, whose indexes belong to the old font.
    faces = {};
    faces[0] = Face{true, font, QRawFont::fromFont(font), {}};
}

void TerminalPainter::paintRows(QPainter& painter, const TerminalLines& lines, int topRow, int height,
                                const QPalette& colours, TerminalLines::Pos begin, TerminalLines::Pos end)
{
    const bool selecting = begin != end;
    TerminalLines::RowRef ref = lines.rowRef(topRow);
    // A last row that only partly fits is painted too: a height of 50 with rows of 20 gives rows
    // at 0, 20 and 40.
    for (int y = 0; y < height && ref.line < lines.lineCount(); y += lineHeight_) {
        const TerminalLines::Line& line = lines.line(ref.line);
        const int start = lines.rowStart(line, ref.row);
        const int stop = lines.rowEnd(line, ref.row);
        const bool lastRow = ref.row == line.rows() - 1;

        // The selected columns of this row; a selected line break shows as one more cell.
        int selectedFrom = stop;
        int selectedTo = stop;
        bool breakSelected = false;
        if (selecting && !(ref.line < begin.line) && !(end.line < ref.line)) {
            // The clamp leaves rows outside the selected columns empty: for a row of columns 80 to
            // 160 and a selection ending at column 20 of the same line, both bounds become 80.
            selectedFrom = ref.line == begin.line ? std::clamp(begin.column, start, stop) : start;
            selectedTo = ref.line == end.line ? std::clamp(end.column, start, stop) : stop;
            // The break follows the last row of its line, and is selected only if the selection
            // goes on into a later line.
            breakSelected = lastRow && ref.line < end.line && selectedFrom <= stop;
        }
        const auto xOf = [&](int column) { return qreal(column - start) * advance_; };
        if (selectedFrom < selectedTo || breakSelected) {
            const qreal right = xOf(selectedTo) + (breakSelected ? advance_ : 0);
            painter.fillRect(QRectF(xOf(selectedFrom), y, right - xOf(selectedFrom), lineHeight_),
                             colours.highlight());
        }

        // Spans end where the selection or a style run does.
        int i = start;
        while (i < stop) {
            const bool selected = i >= selectedFrom && i < selectedTo;
            const int spanEnd =
                line.styles.runEnd(i, selected ? selectedTo : (i < selectedFrom ? selectedFrom : stop));
            const TextStyle style = line.styles.at(i);
            const SpanColours spanColour = spanColours(style, colours);
            const QRectF cells(xOf(i), y, xOf(spanEnd) - xOf(i), lineHeight_);
            // Selected cells already have the highlight, which a fill here would cover.
            if (!selected && spanColour.ownBackground)
                painter.fillRect(cells, spanColour.background);
            painter.setPen(selected ? colours.color(QPalette::HighlightedText) : spanColour.text);
            paintSpan(painter, faceFor(style), line.text.constData(), i, spanEnd, xOf(i), y);
            if (style.has(TextStyle::Underline)) {
                const qreal under = y + ascent_ + 1.5;
                painter.drawLine(QPointF(cells.left(), under), QPointF(cells.right(), under));
            }
            i = spanEnd;
        }

        if (lastRow) {
            ref = TerminalLines::RowRef{ref.line + 1, 0};
        } else {
            ++ref.row;
        }
    }
}

void TerminalPainter::paintSpan(QPainter& painter, Face& face, const QChar* chars, int from, int to, qreal x,
                                int y)
{
    // The vectors are members, so clearing them keeps their memory for the next span.
    runGlyphs.clear();
    runPositions.clear();
    const qreal baseline = y + ascent_;
    for (int i = from; i < to; ++i, x += advance_) {
        const QChar c = chars[i];
        if (c == TerminalLines::kBlank)
            continue;
        if (isControl(c)) {
            if (c != u'\t')
                painter.drawRect(QRectF(x + 1, y + 2, advance_ - 3, lineHeight_ - 5));
            continue;
        }
        // Half of a surrogate pair has no glyph of its own, so surrogates go to the fallback.
        const quint32 glyph = c.isSurrogate() ? 0 : glyphFor(face, c);
        if (glyph != 0) {
            runGlyphs.push_back(glyph);
            runPositions.emplace_back(x, baseline);
            continue;
        }
        // Not in the terminal font: let the font fallback draw it in its cell.
        const int length = c.isHighSurrogate() && i + 1 < to && chars[i + 1].isLowSurrogate() ? 2 : 1;
        painter.setFont(face.font);
        painter.drawText(QPointF(x, baseline), QString(chars + i, length));
        // The loop itself steps one unit and one cell; this adds the rest, so a surrogate pair
        // takes two of each and later characters keep their columns.
        i += length - 1;
        x += (length - 1) * advance_;
    }
    if (runGlyphs.empty())
        return;
    QGlyphRun run;
    run.setRawFont(face.rawFont);
    // The run points into the vectors without copying them, so they must stay unchanged until it
    // is drawn.
    run.setRawData(runGlyphs.data(), runPositions.data(), int(runGlyphs.size()));
    painter.drawGlyphRun(QPointF(), run);
}

TerminalPainter::Face& TerminalPainter::faceFor(const TextStyle& style)
{
    const bool bold = style.has(TextStyle::Bold);
    const bool italic = style.has(TextStyle::Italic);
    // Bold counts 1 and italic 2, so bold italic is face 3. Face 0 is made by setFont.
    Face& face = faces[(bold ? 1 : 0) + (italic ? 2 : 0)];
    if (!face.made) {
        face.made = true;
        face.font = faces[0].font;
        face.font.setBold(bold);
        face.font.setItalic(italic);
        face.rawFont = QRawFont::fromFont(face.font);
    }
    return face;
}

quint32 TerminalPainter::glyphFor(Face& face, QChar c)
{
    const auto known = face.glyphs.constFind(c.unicode());
    if (known != face.glyphs.cend())
        return *known;
    quint32 glyph = 0;
    int count = 1;
    if (!face.rawFont.glyphIndexesForChars(&c, 1, &glyph, &count) || count != 1)
        glyph = 0;
    // A miss is stored as 0 as well, so the font is asked once per character and face.
    face.glyphs.insert(c.unicode(), glyph);
    return glyph;
}
