// SPDX-License-Identifier: MIT
#ifndef TERMINALPAINTER_H
#define TERMINALPAINTER_H

#include "TerminalLines.h"

#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <array>
#include <vector>

class QPainter;
class QPalette;

// Paints a terminal view's rows in its fixed-pitch font, each character in its cell. Glyphs go out
// by index, looked up once per character in a cache per cut of the font: painting never shapes text,
// and every character keeps its column.
class TerminalPainter {
public:
    // The cuts are made from font; bold and italic only when a style first asks for them.
    void setFont(const QFont& font);

    // The size of a cell.
    qreal advance() const { return advance_; }
    int lineHeight() const { return lineHeight_; }

    // The rows from topRow on, as far down as height, with the selection from begin to end
    // highlighted.
    void paintRows(QPainter& painter, const TerminalLines& lines, int topRow, int height,
                   const QPalette& colours, TerminalLines::Pos begin, TerminalLines::Pos end);

private:
    struct Face {
        bool made = false;
        QFont font;
        QRawFont rawFont;
        QHash<char16_t, quint32> glyphs; // 0: not in the font
    };

    void paintSpan(QPainter& painter, Face& face, const QChar* chars, int from, int to, qreal x, int y);
    Face& faceFor(const TextStyle& style);
    static quint32 glyphFor(Face& face, QChar c);

    qreal advance_ = 1;
    int lineHeight_ = 1;
    int ascent_ = 0;
    // Regular first.
    std::array<Face, 4> faces;
    std::vector<quint32> runGlyphs;
    std::vector<QPointF> runPositions;
};

#endif
