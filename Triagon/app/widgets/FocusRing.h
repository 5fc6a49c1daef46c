#pragma once

#include <QColor>
#include <QPalette>
#include <QRectF>

class QPainter;
class QWidget;

// The one look of "the keyboard is here": a ring two pixels wide along the
// edge of the control that holds the focus, in a colour that stands out by
// at least 3:1 from the surfaces of the appearance (the window, the fields,
// the buttons) whatever accent the user chose. The accent already marks what
// is selected and on; the ring is the palette's text colour instead, so the
// focus never reads as one more selection.
//
// Every control that paints itself draws its ring through paint(); standard
// Qt controls get theirs from FocusRingStyle. A control with a filled face
// keeps the face inside faceRect(), so that a gap of the surface runs between
// the face and the ring.
namespace FocusRing {

inline constexpr qreal width = 2;
// Between the ring and a filled face inside it.
inline constexpr qreal gap = 1;
// The room a control with a filled face keeps around it for the ring and
// its gap, in whole pixels.
inline constexpr int room = 3;
// The contrast the ring keeps against every surface it sits on.
inline constexpr double minimumContrast = 3.0;

// WCAG contrast ratio of two opaque colours, 1 to 21.
double contrast(const QColor &a, const QColor &b);
// The ring's colour for a palette: its window text colour, or black or
// white where a palette's text falls short of 3:1 against its surfaces.
QColor color(const QPalette &palette);
// Whether `widget` shows its ring now: it holds the keyboard focus.
bool shown(const QWidget *widget);
// The area a filled face keeps inside a ring whose outer edge is `outer`.
QRectF faceRect(const QRectF &outer);
// Paints the ring inside `outer`, its outer edge on `outer`'s, with corners
// of `radius` (an ellipse when `ellipse`).
void paint(QPainter &painter, const QRectF &outer, qreal radius, const QPalette &palette);
void paintEllipse(QPainter &painter, const QRectF &outer, const QPalette &palette);
// Paints `widget`'s ring along its whole rectangle when it shows one.
void paintFor(QPainter &painter, const QWidget *widget, qreal radius);

} // namespace FocusRing
