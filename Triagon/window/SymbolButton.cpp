/*
 * Paints a fixed-size tool button itself: a hover or press wash, the focus ring, then the symbol
 * centred in the button. The symbol comes from the icon theme when themeName names an icon the
 * theme has, and is otherwise drawn by the drawer in the secondary colour.
 */
#include "window/SymbolButton.h"

#include "app/widgets/FocusRing.h"
#include "app/widgets/WidgetStyle.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPadding = 4;
}

SymbolButton::SymbolButton(const QString &themeName, Drawer drawer, int symbolSize, QWidget *parent)
    : QToolButton(parent), m_themeName(themeName), m_drawer(std::move(drawer)), m_symbolSize(symbolSize)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolButton::setHelp(const QString &text)
{
    setToolTip(text);
    setAccessibleName(text);
}

QSize SymbolButton::sizeHint() const
{
    // Square: a 16-pixel symbol gives 16 + 2 × 4 = 24 on each side.
    const int side = m_symbolSize + 2 * kPadding;
    // A menu button keeps no room for an arrow: the symbol says it all.
    return QSize(side, side);
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A wash only when enabled: 16% of the text colour while pressed, 8% on hover.
    if (isEnabled() && (isDown() || underMouse())) {
        QColor wash = palette().color(QPalette::WindowText);
        wash.setAlphaF(isDown() ? 0.16 : 0.08);
        QPainterPath shape;
        // The half-pixel inset keeps the antialiased edge inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.fillPath(shape, wash);
    }
    FocusRing::paintFor(painter, this, 5);
    // The opacity is set after the wash and the ring, so only the symbol is faded.
    painter.setOpacity(symbolOpacity());
    QRectF box(0, 0, m_symbolSize, m_symbolSize);
    box.moveCenter(QRectF(rect()).center());
    const QIcon themed = m_themeName.isEmpty() ? QIcon() : QIcon::fromTheme(m_themeName);
    // A theme icon wins. The drawer is only the fallback, and nothing is drawn when both are
    // missing.
    if (!themed.isNull()) {
        themed.paint(&painter, box.toRect());
        return;
    }
    if (m_drawer)
        m_drawer(painter, box, WidgetStyle::secondary(this));
}
