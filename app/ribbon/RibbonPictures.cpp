// SPDX-License-Identifier: MIT
#include "RibbonPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

namespace {

// Every picture is drawn on a 32 by 32 grid.
constexpr int kGrid = 32;

const QColor kOutline(0x2a, 0x4a, 0x7a);
const QColor kPaper(0xfb, 0xfd, 0xff);
const QColor kPaperShade(0xd6, 0xe4, 0xf5);

// Runs from light at y = top to dark at y = bottom and holds the end colours beyond them. The
// values are the painter's coordinates, not fractions of the shape, so callers pass the shape's
// own extent.
QBrush shaded(const QColor& light, const QColor& dark, qreal top, qreal bottom)
{
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, light);
    gradient.setColorAt(1, dark);
    return gradient;
}

// Draws a page with its top-right corner folded 6 units in: for the 16 by 19 page at (13, 11) the
// cut runs from (23, 11) to (29, 17). The last two lines are the inner edges of the fold.
void sheet(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - 6, r.top());
    path.lineTo(r.right(), r.top() + 6);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(kOutline, 1));
    p.setBrush(shaded(kPaper, kPaperShade, r.top(), r.bottom()));
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 6, r.top()), QPointF(r.right() - 6, r.top() + 6));
    p.drawLine(QPointF(r.right() - 6, r.top() + 6), QPointF(r.right(), r.top() + 6));
}

void textLines(QPainter& p, const QRectF& r, int count)
{
    p.setPen(QPen(QColor(0x7f, 0x9c, 0xc6), 1.5));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(r.left() + 3, r.top() + 9 + 4 * i), QPointF(r.right() - 4, r.top() + 9 + 4 * i));
}

// Builds the outline from one vector along the arrow and one across it, so the same seven points
// serve any direction. The head is 7 long and 12 wide, the shaft 5 wide. The two ends must differ,
// or there is no direction to take.
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& color)
{
    p.setPen(QPen(color.darker(140), 1));
    p.setBrush(color);
    const QLineF line(from, to);
    const QLineF unit = line.unitVector();
    const QPointF along = (unit.p2() - unit.p1());
    const QPointF across(-along.y(), along.x());
    // For the arrow from (20, 14) to (20, 2), along is (0, -1), across is (1, 0) and the head
    // starts at (20, 9), which leaves a shaft of 5 units.
    const QPointF head = to - along * 7;
    QPolygonF shape;
    shape << from + across * 2.5 << head + across * 2.5 << head + across * 6 << to << head - across * 6
          << head - across * 2.5 << from - across * 2.5;
    p.drawPolygon(shape);
}

// Places the body's top-left corner at (x, y); the prongs reach to x + 15. The cable ends at x -
// 9, which is past the left edge for both callers (-3 and -4), so it runs out of the picture.
void plug(QPainter& p, qreal x, qreal y, bool broken)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(shaded(QColor(0xf4, 0xf4, 0xf4), QColor(0x9a, 0xa4, 0xb0), y, y + 12));
    p.drawRoundedRect(QRectF(x, y, 10, 12), 2, 2);
    p.setBrush(QColor(0xd9, 0xb0, 0x3c));
    p.drawRect(QRectF(x + 10, y + 2, 5, 2.5));
    p.drawRect(QRectF(x + 10, y + 7.5, 5, 2.5));
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath cable;
    cable.moveTo(x, y + 6);
    cable.cubicTo(x - 6, y + 6, x - 4, y + 16, x - 9, y + 18);
    p.drawPath(cable);
    if (broken) {
        p.setPen(QPen(QColor(0xd0, 0x30, 0x20), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x + 18, y - 3), QPointF(x + 24, y + 3));
        p.drawLine(QPointF(x + 24, y - 3), QPointF(x + 18, y + 3));
    }
}

void socket(QPainter& p, qreal x, qreal y)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(shaded(QColor(0x9f, 0xc5, 0xf0), QColor(0x3a, 0x6e, 0xb5), y, y + 16));
    p.drawRoundedRect(QRectF(x, y, 8, 16), 2, 2);
}

// Works in grid units, so the painter must already be scaled by scaleToGrid(). Within a case later
// shapes cover earlier ones, so the order matters. The helpers leave their pen and brush set; a
// shape drawn after one must choose its own. There is no default: a value without a case draws
// nothing.
void draw(QPainter& p, RibbonPicture picture)
{
    switch (picture) {
    case RibbonPicture::Application: {
        // White strokes only, so they need a darker ground, such as the orb that
        // paintProgramPicture() draws first.
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(7, 6, 17, 17));
        p.drawLine(QPointF(18, 18), QPointF(25, 25));
        break;
    }
    case RibbonPicture::Connect:
        // The prongs end at x = 21, one unit short of the socket at 22; in Disconnect the gap is
        // three units, from 20 to 23.
        plug(p, 6, 10, false);
        socket(p, 22, 8);
        break;
    case RibbonPicture::Disconnect:
        plug(p, 5, 12, true);
        socket(p, 23, 10);
        break;
    case RibbonPicture::Load: {
        p.setPen(QPen(QColor(0x9a, 0x6b, 0x12), 1));
        p.setBrush(shaded(QColor(0xff, 0xe0, 0x8a), QColor(0xe8, 0xb0, 0x3a), 8, 27));
        QPolygonF back;
        back << QPointF(3, 9) << QPointF(11, 9) << QPointF(13, 12) << QPointF(27, 12) << QPointF(27, 27)
             << QPointF(3, 27);
        p.drawPolygon(back);
        QPolygonF front;
        front << QPointF(7, 16) << QPointF(30, 16) << QPointF(26, 27) << QPointF(3, 27);
        // Only the brush changes; the brown pen set for the folder's back outlines its front as
        // well.
        p.setBrush(shaded(QColor(0xff, 0xf0, 0xb8), QColor(0xf2, 0xc2, 0x50), 16, 27));
        p.drawPolygon(front);
        arrow(p, QPointF(20, 14), QPointF(20, 2), QColor(0x3c, 0xa0, 0x3c));
        break;
    }
    case RibbonPicture::Save: {
        p.setPen(QPen(kOutline, 1));
        p.setBrush(shaded(QColor(0x6f, 0x9b, 0xde), QColor(0x24, 0x4f, 0x95), 4, 28));
        QPolygonF disk;
        disk << QPointF(4, 4) << QPointF(25, 4) << QPointF(28, 7) << QPointF(28, 28) << QPointF(4, 28);
        p.drawPolygon(disk);
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 4, 15, 10));
        p.setBrush(QColor(0xc8, 0xd4, 0xe4));
        p.drawRect(QRectF(9, 18, 14, 10));
        p.setBrush(kOutline);
        p.drawRect(QRectF(18, 6, 3, 6));
        break;
    }
    case RibbonPicture::Paste: {
        p.setPen(QPen(QColor(0x7a, 0x52, 0x20), 1));
        p.setBrush(shaded(QColor(0xe0, 0xb0, 0x70), QColor(0xa8, 0x74, 0x38), 5, 28));
        p.drawRoundedRect(QRectF(4, 5, 19, 23), 2, 2);
        p.setBrush(QColor(0xb8, 0xc0, 0xcc));
        p.setPen(QPen(kOutline, 1));
        p.drawRoundedRect(QRectF(9, 2, 9, 6), 1.5, 1.5);
        // Reaches x = 29 and y = 30, past the board's 23 and 28, so the page overhangs the board
        // at the lower right.
        const QRectF page(13, 11, 16, 19);
        sheet(p, page);
        textLines(p, page, 3);
        break;
    }
    case RibbonPicture::Copy: {
        const QRectF back(3, 3, 17, 21);
        sheet(p, back);
        textLines(p, back, 3);
        // Lies 9 right of and 6 below the back sheet and is drawn after it, so it covers that
        // sheet's lower right part.
        const QRectF front(12, 9, 17, 21);
        sheet(p, front);
        textLines(p, front, 3);
        break;
    }
    case RibbonPicture::Clear: {
        const QRectF page(5, 3, 20, 25);
        sheet(p, page);
        textLines(p, page, 4);
        p.setBrush(shaded(QColor(0xff, 0x9a, 0x9a), QColor(0xd0, 0x30, 0x30), 14, 30));
        p.setPen(QPen(QColor(0x80, 0x20, 0x20), 1));
        // Moves the origin to the eraser's centre and turns the axes there, so its rectangles can
        // be given around (0, 0). The restore undoes both.
        p.save();
        p.translate(21, 22);
        p.rotate(-40);
        p.drawRoundedRect(QRectF(-9, -4.5, 18, 9), 2, 2);
        p.setBrush(QColor(0x40, 0x70, 0xc0));
        // Shares the left edge, height and corners of the whole eraser, so the blue covers its
        // left third, 6 of 18 units.
        p.drawRoundedRect(QRectF(-9, -4.5, 6, 9), 2, 2);
        p.restore();
        break;
    }
    case RibbonPicture::Hold: {
        const QRectF page(4, 3, 20, 25);
        sheet(p, page);
        textLines(p, page, 4);
        // A pause sign over the page: the text stands still.
        p.setPen(QPen(QColor(0x1f, 0x4f, 0x9a), 1));
        p.setBrush(shaded(QColor(0x8f, 0xbc, 0xf4), QColor(0x2f, 0x6f, 0xd0), 14, 30));
        p.drawRoundedRect(QRectF(17, 14, 5, 15), 1.5, 1.5);
        p.drawRoundedRect(QRectF(24, 14, 5, 15), 1.5, 1.5);
        break;
    }
    case RibbonPicture::Send: {
        const QRectF page(4, 3, 18, 24);
        sheet(p, page);
        textLines(p, page, 4);
        // Starts on the page and ends 8 units past its right edge at 22, so it points out; in
        // Receive the arrow starts outside and ends 7 units in.
        arrow(p, QPointF(15, 22), QPointF(30, 22), QColor(0x3c, 0xa0, 0x3c));
        break;
    }
    case RibbonPicture::Receive: {
        const QRectF page(10, 3, 18, 24);
        sheet(p, page);
        textLines(p, page, 4);
        arrow(p, QPointF(2, 22), QPointF(17, 22), QColor(0x2f, 0x6f, 0xd0));
        break;
    }
    case RibbonPicture::Log: {
        const QRectF page(6, 2, 20, 27);
        sheet(p, page);
        textLines(p, page, 5);
        p.setPen(QPen(QColor(0x60, 0x40, 0x10), 1));
        p.setBrush(shaded(QColor(0xff, 0xd8, 0x60), QColor(0xe0, 0xa0, 0x20), 14, 28));
        p.save();
        // The pencil is defined upright with its point at (0, 10). Turned 40 degrees clockwise
        // about (22, 20), the point lands near (15.6, 27.7), close to the page's bottom edge.
        p.translate(22, 20);
        p.rotate(40);
        p.drawRect(QRectF(-2, -10, 4, 16));
        p.setBrush(QColor(0x40, 0x30, 0x20));
        QPolygonF tip;
        tip << QPointF(-2, 6) << QPointF(2, 6) << QPointF(0, 10);
        p.drawPolygon(tip);
        p.restore();
        break;
    }
    }
}

// The application button's orb at rest, as its style sheet paints it.
void orb(QPainter& p)
{
    QRadialGradient gradient(QPointF(16, 8), 24, QPointF(16, 6.4));
    gradient.setColorAt(0, QColor(0xc8, 0xdc, 0xff));
    // This stop and the next are only 0.05 of the radius apart, about 1.2 units, so the colour
    // drops almost at once and gives the orb its glossy edge.
    gradient.setColorAt(0.45, QColor(0x5d, 0x8f, 0xdb));
    gradient.setColorAt(0.5, QColor(0x2b, 0x5c, 0xb8));
    gradient.setColorAt(1, QColor(0x5d, 0x9b, 0xf0));
    p.setPen(QPen(QColor(0x5a, 0x7b, 0xb0), 1));
    p.setBrush(gradient);
    // Inset by half a unit because the 1-unit pen is centred on the edge: the outline then just
    // touches the grid's border.
    p.drawEllipse(QRectF(0.5, 0.5, kGrid - 1, kGrid - 1));
}

template <class Draw> QPixmap render(int size, Draw drawing)
{
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined pixels, so they are cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawing(painter, size);
    return pixmap;
}

// Draws every size afresh rather than scaling one bitmap, so edges stay sharp at each. drawing can
// be anything callable with a painter and a size, such as a lambda or a function pointer.
template <class Draw> QIcon renderSizes(Draw drawing)
{
    QIcon icon;
    for (const int size : {16, 24, 32, 64})
        icon.addPixmap(render(size, drawing));
    return icon;
}

// Lets the drawing code keep to grid units: the factor is 2 at size 64 and 0.75 at 24. The cast
// matters, as 24 / 32 in integers is 0. The scale stays on the painter until its owner restores
// it.
void scaleToGrid(QPainter& painter, int size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(qreal(size) / kGrid, qreal(size) / kGrid);
}

} // namespace

QIcon ribbonPicture(RibbonPicture picture)
{
    return renderSizes([picture](QPainter& painter, int size) {
        scaleToGrid(painter, size);
        draw(painter, picture);
    });
}

// Takes a painter that belongs to the caller, so the save and restore keep the scale, hint, pen
// and brush from leaking out. The orb comes first because the white sign lies on top of it.
void paintProgramPicture(QPainter& painter, int size)
{
    painter.save();
    scaleToGrid(painter, size);
    orb(painter);
    draw(painter, RibbonPicture::Application);
    painter.restore();
}

QIcon programPicture()
{
    return renderSizes(&paintProgramPicture);
}
