/*
 * Sets up a checkable button that takes focus only by Tab and keeps a fixed size, then paints it
 * by hand: a pill-shaped track inside the focus-ring margin, tinted by state, a round white knob,
 * and the shared focus ring on top.
 */
#include "app/widgets/ToggleSwitch.h"

#include "app/widgets/FocusRing.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(const QString &accessibleName, QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::setOnColor(ColorSource color)
{
    m_onColor = std::move(color);
    update();
}

QColor ToggleSwitch::onColor() const
{
    // An unset source falls back to the palette's highlight, read at each call so a palette change
    // shows at the next paint.
    return m_onColor ? m_onColor() : palette().color(QPalette::Highlight);
}

QSize ToggleSwitch::sizeHint() const
{
    return QSize(26, 15) + 2 * QSize(FocusRing::room, FocusRing::room);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF track = FocusRing::faceRect(QRectF(rect())).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    QColor fill = palette().color(QPalette::WindowText);
    // Off, the track is the text colour at 18% opacity; on, the chosen colour replaces it whole.
    // Disabled then scales whatever alpha it has by 0.4, so an off, disabled track ends near 7%.
    fill.setAlphaF(0.18);
    if (isChecked())
        fill = onColor();
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    // The knob is 3 less than the track's height, leaving 1.5 on each side; e.g. a track 14 high
    // gives an 11-wide knob.
    const qreal knob = track.height() - 3;
    const qreal x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
    FocusRing::paintFor(painter, this, height() / 2.0);
}
