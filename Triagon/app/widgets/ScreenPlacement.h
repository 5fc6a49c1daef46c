#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where the application's own popups and windows go on the desktop: wholly
// within the available area of one screen (the one that holds what they
// belong to), however close to its edges that lies. Menus and combo boxes
// are placed by Qt, which keeps them on their screen already; everything
// the application places itself goes through here.
namespace ScreenPlacement {

// The available area of the screen that holds `point` (global), or else of
// the screen `widget` is on, or else of the primary screen.
QRect availableArea(const QWidget *widget, const QPoint &point);

// A popup of `size` for an anchor row (global): its top `gap` points below
// the row, centred on `centreX`. Where the area ends below, it goes above
// the row; where neither side has room, to the side with more. It is then
// moved (never resized) into the area; a popup larger than the area keeps
// its top-left corner inside it.
QRect beside(const QSize &size, const QRect &anchor, int centreX, int gap, const QRect &area);

// A window of `size` centred over `over`, moved into the area.
QRect centredOver(const QSize &size, const QRect &over, const QRect &area);

// `placed` moved the least that brings it into the area.
QRect keptWithin(const QRect &placed, const QRect &area);

} // namespace ScreenPlacement
