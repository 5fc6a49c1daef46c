/*
 * Paints a QAbstractButton as a gradient face inset by a margin that holds the optional shadow and
 * the focus ring, and sizes and hit-tests the button to match. room() gives that margin, sizeHint
 * adds it on every side, and hitButton ignores presses that land in it. Hover is tracked through
 * enter and leave events. Pressed and hovered faces get a dark or light wash over the gradient.
 */
#include "window/GradientButton.h"

#include "app/widgets/FocusRing.h"
#include "app/widgets/WidgetStyle.h"

#include <QEnterEvent>
#include <algorithm>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

GradientButton::GradientButton(const QString &text, Drawer icon, const Style &style, ColorSource accent, QWidget *parent)
    : QAbstractButton(parent), m_icon(std::move(icon)), m_style(style), m_accent(std::move(accent))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

QColor GradientButton::accent() const
{
    return m_accent ? m_accent() : palette().color(QPalette::Highlight);
}

QFont GradientButton::labelFont() const
{
    return WidgetStyle::sizedFont(this, m_style.fontPixels, QFont::DemiBold);
}

QSize GradientButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const int width = m_style.paddingH + m_style.iconSize + m_style.spacing + metrics.horizontalAdvance(text()) + m_style.paddingH;
    const int height = m_style.paddingV + qMax(m_style.iconSize, metrics.height()) + m_style.paddingV;
    // With the default Style and no shadow, the width is 32 + 16 + 8 + text + 32, i.e. 88 px plus
    // the text; room() is then added on both sides of each dimension.
    return QSize(width + 2 * room(), height + 2 * room());
}

int GradientButton::room() const
{
    return std::max(shadowRoom(), FocusRing::room);
}

bool GradientButton::hitButton(const QPoint &pos) const
{
    const int r = room();
    // Only the face takes presses; the margin kept for the shadow and the ring does not.
    return rect().adjusted(r, r, -r, -r).contains(pos);
}

void GradientButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GradientButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GradientButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor accentColor = accent();
    const int r = room();
    const QRectF face = QRectF(rect()).adjusted(r, r, -r, -r);
    const qreal radius = m_style.radius;

    if (m_style.shadow) {
        // Eight layers are drawn from widest to narrowest, each grown by 0.6 px per step and
        // shifted 4 px down. Alpha rises from 0.006 at i = 8 to 0.042 at i = 1, so the overlapping
        // layers darken toward the face.
        for (int i = 8; i >= 1; --i) {
            QColor shade = accentColor;
            shade.setAlphaF(0.3 * 0.16 * (9 - i) / 8.0);
            painter.setPen(Qt::NoPen);
            painter.setBrush(shade);
            painter.drawRoundedRect(face.translated(0, 4).adjusted(-i * 0.6, -i * 0.6, i * 0.6, i * 0.6), radius + i * 0.6,
                                    radius + i * 0.6);
        }
    }

    QColor trailing = accentColor;
    trailing.setAlphaF(0.85);
    QLinearGradient gradient(face.topLeft(), face.topRight());
    gradient.setColorAt(0, accentColor);
    gradient.setColorAt(1, trailing);
    QPainterPath shape;
    shape.addRoundedRect(face, radius, radius);
    painter.fillPath(shape, gradient);
    if (isDown())
        painter.fillPath(shape, QColor(0, 0, 0, 40));
    else if (m_hovered)
        painter.fillPath(shape, QColor(255, 255, 255, 22));
    // Outside the face, with a gap of the surface between: the ring never
    // meets the accent it would have to stand out from.
    if (FocusRing::shown(this)) {
        // The ring's rectangle is grown by the ring width plus the gap, and its radius by the same
        // amount, so the ring's corners stay parallel to the face's.
        constexpr qreal out = FocusRing::width + FocusRing::gap;
        FocusRing::paint(painter, face.adjusted(-out, -out, out, out), radius + out, palette());
    }

    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const qreal contentWidth = m_style.iconSize + m_style.spacing + metrics.horizontalAdvance(text());
    // The icon and the text are centred as one group on the face.
    const qreal left = face.center().x() - contentWidth / 2;
    const QRectF iconBox(left, face.center().y() - m_style.iconSize / 2.0, m_style.iconSize, m_style.iconSize);
    if (m_icon)
        m_icon(painter, iconBox, Qt::white);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(left + m_style.iconSize + m_style.spacing, face.top(), contentWidth, face.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}
