// SPDX-License-Identifier: MIT
// Writes the program's icons into a hicolor theme tree: a scalable SVG and PNGs of the usual sizes,
// all painted by the same code as the window's own icon.

#include "RibbonPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

namespace {

constexpr int kSvgSide = 64;

bool writeSvg(const QString& path)
{
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(QSize(kSvgSide, kSvgSide));
    generator.setViewBox(QRect(0, 0, kSvgSide, kSvgSide));
    generator.setTitle(QStringLiteral("Quarn Terminal"));
    QPainter painter;
    if (!painter.begin(&generator))
        return false;
    paintProgramPicture(painter, kSvgSide);
    return painter.end();
}

bool writePng(const QString& path, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintProgramPicture(painter, side);
    painter.end();
    return image.save(path, "PNG");
}

// The file of one icon in the theme tree, its folder made.
QString iconPath(const QString& theme, const QString& size, const QString& name, const char* suffix)
{
    const QString folder = theme + QLatin1Char('/') + size + QStringLiteral("/apps");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QLatin1String(suffix);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <icon name> <theme folder> <png sides, comma-separated>\n", argv[0]);
        return 2;
    }
    // Painting needs the GUI types set up, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString name = QString::fromLocal8Bit(argv[1]);
    const QString theme = QString::fromLocal8Bit(argv[2]);
    bool written = writeSvg(iconPath(theme, QStringLiteral("scalable"), name, ".svg"));
    for (const QString& side : QString::fromLocal8Bit(argv[3]).split(QLatin1Char(','))) {
        const QString size = side + QLatin1Char('x') + side;
        written = writePng(iconPath(theme, size, name, ".png"), side.toInt()) && written;
    }
    if (!written) {
        std::fprintf(stderr, "%s: cannot write the icons into %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
