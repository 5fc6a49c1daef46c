/*
 * Picks the focus ring's colour from a palette by WCAG relative luminance and contrast, and paints
 * the ring so that its outer edge lies on the given rectangle. color() tries the palette's window
 * text first and falls back to black or white; paint(), paintEllipse() and paintFor() all go
 * through it.
 */
#include "app/widgets/FocusRing.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace FocusRing {

namespace {

double channel(double c)
{
    // Turns an sRGB channel in 0..1 into linear light; for example 0.5 gives ((0.5 + 0.055) /
    // 1.055)^2.4 ≈ 0.214.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// The least contrast of `ink` against the palette's surfaces.
double leastContrast(const QColor &ink, const QPalette &palette)
{
    // Starts at 21, the highest ratio contrast() can return, so any surface can only lower it.
    double least = 21;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        least = std::min(least, contrast(ink, palette.color(QPalette::Active, role)));
    return least;
}

} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // White against black gives (1 + 0.05) / (0 + 0.05) = 21; equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor color(const QPalette &palette)
{
    QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    // Made opaque because contrast() holds only for opaque colours.
    text.setAlpha(255);
    if (leastContrast(text, palette) >= minimumContrast)
        return text;
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    // On a tie, black is chosen.
    return leastContrast(black, palette) >= leastContrast(white, palette) ? black : white;
}

bool shown(const QWidget *widget)
{
    return widget && widget->hasFocus();
}

QRectF faceRect(const QRectF &outer)
{
    const qreal inset = width + gap;
    return outer.adjusted(inset, inset, -inset, -inset);
}

void paint(QPainter &painter, const QRectF &outer, qreal radius, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(color(palette), width));
    painter.setBrush(Qt::NoBrush);
    const qreal half = width / 2;
    const qreal r = std::max<qreal>(0, radius - half);
    // A pen straddles its path, so insetting by half the width puts the stroke's outer edge on
    // `outer`; the radius shrinks by the same half, but never below 0.
    painter.drawRoundedRect(outer.adjusted(half, half, -half, -half), r, r);
    painter.restore();
}

void paintEllipse(QPainter &painter, const QRectF &outer, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(color(palette), width));
    painter.setBrush(Qt::NoBrush);
    const qreal half = width / 2;
    painter.drawEllipse(outer.adjusted(half, half, -half, -half));
    painter.restore();
}

void paintFor(QPainter &painter, const QWidget *widget, qreal radius)
{
    if (shown(widget))
        paint(painter, QRectF(widget->rect()), radius, widget->palette());
}

} // namespace FocusRing
