/*
 * A rounded, softly filled tool button for the player's controls. It sizes itself around its icon,
 * plus a label when one is shown, and takes Tab focus but not click focus. Pointer enter and leave
 * set m_hovered, which paintEvent reads together with the pressed state to shade the capsule
 * before drawing the icon, focus ring and faint label.
 */
#include "media/ui/PlayerButton.h"

#include "app/widgets/FocusRing.h"

#include <QPainter>

PlayerButton::PlayerButton(QWidget *parent) : QToolButton(parent)
{
    // Tab reaches it; a click leaves the keys where they were.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QSize PlayerButton::sizeHint() const
{
    const QSize icon = iconSize();
    // Icon only: 8 points of padding on each side and 4 above and below, so a 16×16 icon asks for
    // 32×24. With text: 8 + icon + 4 gap + text + 8, so a 16-wide icon and a 40-wide label give
    // 76.
    if (text().isEmpty() || toolButtonStyle() == Qt::ToolButtonIconOnly)
        return QSize(icon.width() + 16, icon.height() + 8);
    return QSize(8 + icon.width() + 4 + fontMetrics().horizontalAdvance(text()) + 8, std::max(icon.height(), fontMetrics().height()) + 8);
}

void PlayerButton::enterEvent(QEnterEvent *event)
{
    QToolButton::enterEvent(event);
    m_hovered = true;
    // Repaint so the fill picks up the new hover shade.
    update();
}

void PlayerButton::leaveEvent(QEvent *event)
{
    QToolButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void PlayerButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::min(shape.width(), shape.height()) / 2;
    p.setPen(Qt::NoPen);
    // Grey fill whose alpha is picked in order: pressed 90, then hovered 60, then resting 26. A
    // pressed button stays at 90 even under the pointer.
    p.setBrush(QColor(128, 128, 128, isDown() ? 90 : m_hovered ? 60 : 26));
    p.drawRoundedRect(shape, radius, radius);

    const QSize icon = iconSize();
    const bool withText = !text().isEmpty() && toolButtonStyle() != Qt::ToolButtonIconOnly;
    const qreal contentWidth = icon.width() + (withText ? 4 + fontMetrics().horizontalAdvance(text()) : 0);
    // The icon, the 4-point gap and the text are centred as one block; the text then starts 4
    // points right of the icon, matching the gap in sizeHint.
    const qreal left = (width() - contentWidth) / 2;
    const QRect iconRect(static_cast<int>(left), (height() - icon.height()) / 2, icon.width(), icon.height());
    this->icon().paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    // Over the soft shape's edge: the shape is nearly the panel's own colour.
    FocusRing::paintFor(p, this, radius + 0.5);
    if (withText) {
        QColor text = palette().color(QPalette::WindowText);
        text.setAlphaF(0.6f);
        p.setPen(text);
        p.drawText(QRectF(iconRect.right() + 4, 0, width() - iconRect.right() - 4, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   this->text());
    }
}
