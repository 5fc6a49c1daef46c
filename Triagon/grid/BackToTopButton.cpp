/*
 * Draws a small capsule button with an up arrow and the word "Top", filled with the accent colour
 * while hovered and with the base colour otherwise. The static placeAside finds a spot for the
 * button's rectangle inside an area, moving it only vertically to stay a clearance away from other
 * controls. Hover state is tracked in enter and leave events and read only by painting.
 */
#include "grid/BackToTopButton.h"

#include "app/SymbolPainting.h"
#include "app/ThemeColor.h"
#include "app/widgets/WidgetStyle.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {
QFont labelFont(const QFont &base)
{
    return WidgetStyle::sizedFont(base, 11, QFont::DemiBold);
}
} // namespace

BackToTopButton::BackToTopButton(QWidget *parent) : QAbstractButton(parent), m_accent(brandAccentColor())
{
    setCursor(Qt::PointingHandCursor);
    // The button never takes keyboard focus, so clicking it leaves focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("Back to top"));
    setAccessibleName(QStringLiteral("Back to top"));
    setText(QStringLiteral("Top"));
    // Hover events are turned on so enter and leave arrive and the hover fill can be repainted.
    setAttribute(Qt::WA_Hover, true);
}

void BackToTopButton::setAccent(const QColor &accent)
{
    m_accent = accent;
    update();
}

QSize BackToTopButton::sizeHint() const
{
    const QFontMetrics fm(labelFont(font()));
    // Arrow (about 10 points), 5 points, the label; 12 and 8 points of padding.
    return QSize(10 + 5 + fm.horizontalAdvance(text()) + 24, std::max(fm.height(), 14) + 16);
}

QRect BackToTopButton::placeAside(const QRect &corner, const QList<QRect> &keepClear, const QRect &area)
{
    const auto isClear = [&](const QRect &place) {
        // A place counts as clear only if it lies fully inside the area and, grown by clearance on
        // every side, touches no rectangle to keep clear.
        const QRect room = place.adjusted(-clearance, -clearance, clearance, clearance);
        return area.contains(place) && std::none_of(keepClear.begin(), keepClear.end(), [&](const QRect &r) { return r.intersects(room); });
    };
    if (isClear(corner))
        return corner;
    // The places just clear of each control, above it and below it.
    QList<int> tops;
    for (const QRect &r : keepClear) {
        // Each control offers two candidate tops: the button sitting clearance above it, and
        // clearance below its bottom; QRect's bottom is inclusive, hence the +1.
        tops.append(r.top() - clearance - corner.height());
        tops.append(r.bottom() + 1 + clearance);
    }
    // Candidates are tried nearest to the corner's own top first, and on equal distance the higher
    // one wins; with corner top 500, tops 470 and 530 tie and 470 comes first.
    std::sort(tops.begin(), tops.end(), [&](int a, int b) {
        const int da = std::abs(a - corner.top());
        const int db = std::abs(b - corner.top());
        return da != db ? da < db : a < b;
    });
    for (const int top : std::as_const(tops)) {
        const QRect place = corner.translated(0, top - corner.top());
        if (isClear(place))
            return place;
    }
    // When no candidate is clear, the original corner is returned even though it overlaps.
    return corner;
}

void BackToTopButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_isHovered = true;
    update();
}

void BackToTopButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_isHovered = false;
    update();
}

void BackToTopButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Three pixels are left at the bottom so the shadow, drawn 2 pixels lower, stays inside the
    // widget; the radius of half the height makes the ends round.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -3);
    const qreal radius = r.height() / 2;
    // Shadow below, then the capsule.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawRoundedRect(r.translated(0, 2), radius, radius);
    p.setBrush(m_isHovered ? m_accent : palette().color(QPalette::Base));
    p.drawRoundedRect(r, radius, radius);

    // Hovered, the arrow and label are white on the accent; otherwise they use the text colour at
    // 55% opacity on the base colour.
    QColor fg = m_isHovered ? QColor(Qt::white) : palette().color(QPalette::Text);
    if (!m_isHovered)
        fg.setAlphaF(0.55f);
    // The arrow's centre sits 12 pixels of padding plus half the arrow's 10-pixel width from the
    // left edge; the shaft runs 10 pixels tall and each head stroke goes 4 across.
    const qreal cx = r.left() + 12 + 5;
    const qreal cy = r.center().y();
    p.setPen(SymbolPainting::roundPen(fg, 1.8));
    p.drawLine(QPointF(cx, cy + 5), QPointF(cx, cy - 5));
    p.drawLine(QPointF(cx, cy - 5), QPointF(cx - 4, cy - 1));
    p.drawLine(QPointF(cx, cy - 5), QPointF(cx + 4, cy - 1));
    p.setFont(labelFont(font()));
    p.setPen(fg);
    // The label starts 10 pixels right of the arrow centre, half the arrow plus a 5-pixel gap, and
    // runs to the capsule's right edge.
    p.drawText(QRectF(cx + 5 + 5, r.top(), r.right() - cx - 10, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
