/*
 * Placement helpers bound to one screen: availableArea picks a screen's usable rectangle, and
 * beside and centredOver compute a first position that keptWithin then shifts into that area
 * without resizing.
 */
#include "app/widgets/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ScreenPlacement {

QRect availableArea(const QWidget *widget, const QPoint &point)
{
    QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen && widget)
        screen = widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect keptWithin(const QRect &placed, const QRect &area)
{
    // With an empty area, when no screen was found, the rectangle stays where it was.
    if (area.isEmpty())
        return placed;
    QRect kept = placed;
    // The far edges first, then the near ones: what cannot fit keeps its
    // top-left corner (its title, its first row) on the screen.
    kept.moveRight(std::min(kept.right(), area.right()));
    kept.moveBottom(std::min(kept.bottom(), area.bottom()));
    kept.moveLeft(std::max(kept.left(), area.left()));
    kept.moveTop(std::max(kept.top(), area.top()));
    return kept;
}

QRect beside(const QSize &size, const QRect &anchor, int centreX, int gap, const QRect &area)
{
    QRect placed(QPoint(centreX - size.width() / 2, anchor.bottom() + 1 + gap), size);
    if (!area.isEmpty() && placed.bottom() > area.bottom()) {
        const int roomBelow = area.bottom() - anchor.bottom() - gap;
        const int roomAbove = anchor.top() - gap - area.top();
        // The popup flips above when it fits there or when there is more room above. Example:
        // anchor rows 880 to 900, area 0 to 1000, gap 4: room below is 96 and room above is 876,
        // so a 300-high popup flips.
        if (roomAbove >= size.height() || roomAbove > roomBelow)
            placed.moveBottom(anchor.top() - 1 - gap);
    }
    return keptWithin(placed, area);
}

QRect centredOver(const QSize &size, const QRect &over, const QRect &area)
{
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(over.center());
    return keptWithin(placed, area);
}

} // namespace ScreenPlacement
