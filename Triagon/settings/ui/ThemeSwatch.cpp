/*
 * A checkable round button for one theme colour. It paints a disc in that colour, and the
 * application's focus ring around the whole widget while keyboard focus is shown. Once checked, it
 * adds an outline ring and a white checkmark on top.
 */
#include "settings/ui/ThemeSwatch.h"

#include "app/SymbolCatalog.h"
#include "app/widgets/FocusRing.h"

#include <QPainter>

namespace {
// Room for the chosen colour's outline, 2 pixels beyond the circle, and
// the focus ring beyond that with a gap between.
constexpr int kMargin = 6;
} // namespace

ThemeSwatch::ThemeSwatch(ThemeColor theme, QWidget *parent) : QAbstractButton(parent), m_theme(theme)
{
    const QString name = themeColorRawValue(theme);
    setCheckable(true);
    setToolTip(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize ThemeSwatch::sizeHint() const
{
    return QSize(diameter + 2 * kMargin, diameter + 2 * kMargin);
}

void ThemeSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = QRectF(rect()).center();
    const double r = diameter / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeColorValue(m_theme));
    painter.drawEllipse(c, r, r);
    if (FocusRing::shown(this))
        FocusRing::paintEllipse(painter, QRectF(rect()), palette());
    if (!isChecked())
        return;
    painter.setPen(QPen(palette().color(QPalette::WindowText), 2.5));
    painter.setBrush(Qt::NoBrush);
    // The 2.5 pen is centred at radius r + 0.75, so it covers r − 0.5 to r + 2. The outline
    // overlaps the disc's edge by half a pixel and ends 2 pixels out, inside kMargin.
    painter.drawEllipse(c, r + 2 - 1.25, r + 2 - 1.25);
    SymbolCatalog::draw(painter, QRectF(c.x() - 5.5, c.y() - 5.5, 11, 11), u"checkmark", Qt::white);
}
