// The card for assistive technologies: its spoken summary, and the events
// that tell a screen reader when the summary, the selection or the keyboard's
// current clip changed.
#include "grid/ClipThumbnailView.h"

#include "grid/ClipCardAccessible.h"
#include "grid/ClipGridViewAccessible.h"
#include "grid/ClipGridViewportAccessible.h"

#include <QAccessible>

#include <algorithm>
#include <mutex>

// Builds the summary from parts that are present and joins them with ", ": a clip "a.mov" with no
// known length or resolution, rating 0 and tags {"b", "a"} reads "a.mov, unrated, tagged a, b".
QString ClipThumbnailView::accessibilitySummary(const Clip &c)
{
    // A length that is not known (the clip's file was never read) is left out.
    QStringList parts{c.filename};
    if (const QString length = c.durationText(); !length.isEmpty())
        parts << length;
    if (!c.resolutionLabel().isEmpty())
        parts << c.resolutionLabel();
    // Any rating below 1 reads as "unrated".
    parts << (c.rating < 1 ? QStringLiteral("unrated") : QString::number(c.rating) + QStringLiteral(" of 5 stars"));
    if (!c.tags.isEmpty()) {
        // Sorting a copy makes the summary independent of tag order, so a reorder alone raises no
        // NameChanged below.
        QStringList tags = c.tags;
        std::sort(tags.begin(), tags.end());
        parts << QStringLiteral("tagged ") + tags.join(QStringLiteral(", "));
    }
    if (c.markerFlag && c.markerFlag->isMarker())
        parts << QStringLiteral("hand marker");
    return parts.join(QStringLiteral(", "));
}

namespace {

// Returns null for every other class, so Qt keeps its other factories for them.
QAccessibleInterface *gridAccessibilityFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ClipThumbnailView"))
        return new ClipCardAccessible(static_cast<ClipThumbnailView *>(object));
    if (className == QLatin1String("ClipGridViewport"))
        return new ClipGridViewportAccessible(static_cast<QWidget *>(object));
    if (className == QLatin1String("ClipGridView"))
        return new ClipGridViewAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void ClipThumbnailView::installAccessibility()
{
    static std::once_flag installed;
    // call_once keeps repeated calls, from any thread, from installing the factory twice.
    std::call_once(installed, [] { QAccessible::installFactory(gridAccessibilityFactory); });
}

void ClipThumbnailView::announceAccessibilityChanges(const Inputs &old, bool first)
{
    // The first inputs announce nothing, and nothing is sent while no assistive technology
    // listens.
    if (!QAccessible::isActive() || first)
        return;
    if (accessibilitySummary(old.clip) != accessibilitySummary(m_in.clip)) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (old.isSelected != m_in.isSelected) {
        // Only the selected flag is set, telling which state flipped, whichever way it went.
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    // Focus is announced only when the card becomes current, never when it stops being current.
    if (!old.isKeyboardCurrent && m_in.isKeyboardCurrent) {
        QAccessibleEvent event(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}
