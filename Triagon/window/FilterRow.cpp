/*
 * A checkable sidebar row shows a title, optionally after a coloured dot, and reports presses
 * through activated. Its checked state is set from outside through setActive, which raises
 * m_settingActive so that the toggled handler lets the change through; any other toggle is undone
 * at once and turned into activated. The row's width is measured at the bold weight used when it
 * is checked. Painting washes the rounded row with the accent when checked, or faintly on hover,
 * and then elides the title to fit.
 */
#include "window/FilterRow.h"

#include "app/widgets/FocusRing.h"
#include "app/widgets/WidgetStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
// Horizontal padding on both sides; with kDot and kSpacing it places the text, e.g. 8 + 6 + 6 = 20
// px in when a dot is shown.
constexpr int kPadH = 8;
constexpr int kPadV = 4;
constexpr int kDot = 6;
constexpr int kSpacing = 6;
} // namespace

FilterRow::FilterRow(const QString &title, std::optional<QColor> dot, ColorSource accent, QWidget *parent)
    : QAbstractButton(parent), m_dot(std::move(dot)), m_accent(std::move(accent))
{
    setText(title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &FilterRow::activated);
    // Assistive technology toggles a checkable button instead of clicking
    // it: the state goes back until the store answers, and the toggle
    // counts as a click.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_settingActive)
            return;
        m_settingActive = true;
        setChecked(!on);
        m_settingActive = false;
        Q_EMIT activated();
    });
}

void FilterRow::setActive(bool active)
{
    // When the state already matches, nothing happens: toggled is not fired and no repaint is
    // queued.
    if (active == isChecked())
        return;
    m_settingActive = true;
    setChecked(active);
    m_settingActive = false;
    update();
}

QFont FilterRow::titleFont() const
{
    return WidgetStyle::sizedFont(this, 12, isChecked() ? QFont::DemiBold : QFont::Normal);
}

QSize FilterRow::sizeHint() const
{
    // The title is measured at DemiBold whatever the state, so checking a row, which bolds its
    // title, never changes its hint and the column does not shift.
    const QFontMetrics metrics(WidgetStyle::sizedFont(this, 12, QFont::DemiBold));
    const int dot = m_dot ? kDot + kSpacing : 0;
    return QSize(kPadH + dot + metrics.horizontalAdvance(text()) + kPadH, kPadV + metrics.height() + kPadV);
}

QSize FilterRow::minimumSizeHint() const
{
    // Narrow rows still work, because paintEvent elides the title to the width there is.
    return QSize(40, sizeHint().height());
}

void FilterRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    if (isChecked()) {
        QColor wash = m_accent ? m_accent() : palette().color(QPalette::Highlight);
        wash.setAlphaF(0.12);
        painter.fillPath(shape, wash);
    } else if (underMouse()) {
        QColor wash = palette().color(QPalette::WindowText);
        wash.setAlphaF(0.05);
        painter.fillPath(shape, wash);
    }
    FocusRing::paintFor(painter, this, 6);
    qreal x = kPadH;
    if (m_dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_dot);
        painter.drawEllipse(QRectF(x, height() / 2.0 - kDot / 2.0, kDot, kDot));
        x += kDot + kSpacing;
    }
    const QFont font = titleFont();
    painter.setFont(font);
    painter.setPen(isChecked() ? palette().color(QPalette::WindowText) : WidgetStyle::secondary(this));
    const QRectF textBox(x, 0, width() - x - kPadH, height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(textBox.width())));
}
