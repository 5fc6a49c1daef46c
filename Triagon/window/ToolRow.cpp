/*
 * Draws a full-width clickable row: a symbol in a 16-pixel frame, an 8-pixel gap, the text elided
 * to fit, and an optional trailing text right-aligned at the far edge. The Look supplies the font
 * size, the vertical padding and an optional colour. sizeHint and paintEvent lay out the same
 * widths, so the painted text box matches the hinted size.
 */
#include "window/ToolRow.h"

#include "app/widgets/FocusRing.h"
#include "app/widgets/WidgetStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kSymbolFrame = 16;
constexpr int kSpacing = 8;
} // namespace

ToolRow::ToolRow(Drawer symbol, const QString &text, const Look &look, QWidget *parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_look(look)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ToolRow::setTrailing(const QString &text, ColorSource color)
{
    // Trailing text changes the width hint, so the geometry is invalidated as well as repainted.
    m_trailing = text;
    m_trailingColor = std::move(color);
    updateGeometry();
    update();
}

QColor ToolRow::color() const
{
    // Without a look colour, the palette's text colour is used for both the symbol and the text.
    return m_look.color ? m_look.color() : palette().color(QPalette::WindowText);
}

QFont ToolRow::textFont() const
{
    return WidgetStyle::sizedFont(this, m_look.fontPixels);
}

QSize ToolRow::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    // With text advance 80 and trailing advance 20: 16 + 8 + 80 + 8 + 20 = 132 wide.
    int width = kSymbolFrame + kSpacing + metrics.horizontalAdvance(text());
    if (!m_trailing.isEmpty())
        width += kSpacing + metrics.horizontalAdvance(m_trailing);
    // The line height is at least fontPixels + 2, even when the metrics report less, with the
    // padding added above and below.
    return QSize(width, qMax(metrics.height(), int(m_look.fontPixels) + 2) + 2 * m_look.paddingV);
}

QSize ToolRow::minimumSizeHint() const
{
    // A minimum width of 60 lets the row shrink, with its text elided, rather than forcing the
    // column wider.
    return QSize(60, sizeHint().height());
}

void ToolRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (underMouse() || isDown()) {
        QColor wash = palette().color(QPalette::WindowText);
        wash.setAlphaF(isDown() ? 0.1 : 0.05);
        QPainterPath shape;
        // The wash extends 4 pixels past each side of the rect; the painter clips it to the
        // widget, so it covers the full width.
        shape.addRoundedRect(QRectF(rect()).adjusted(-4, 0, 4, 0), 5, 5);
        painter.fillPath(shape, wash);
    }
    FocusRing::paintFor(painter, this, 5);
    const QColor ink = color();
    const qreal side = m_look.fontPixels;
    // The symbol is a square of side fontPixels, centred in the 16-pixel frame: a 14-pixel font
    // puts it at x = 1.
    m_symbol(painter, QRectF((kSymbolFrame - side) / 2, (height() - side) / 2, side, side), ink);

    const QFont font = textFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    // Room on the right for the trailing text plus a gap, so the elided main text never runs under
    // it.
    const int trailingWidth = m_trailing.isEmpty() ? 0 : metrics.horizontalAdvance(m_trailing) + kSpacing;
    const QRect textBox(kSymbolFrame + kSpacing, 0, width() - kSymbolFrame - kSpacing - trailingWidth, height());
    painter.setPen(ink);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text(), Qt::ElideRight, textBox.width()));
    if (!m_trailing.isEmpty()) {
        // The trailing text is drawn right-aligned over the full rect and lands in the reserved
        // room; Highlight is its default colour.
        painter.setPen(m_trailingColor ? m_trailingColor() : palette().color(QPalette::Highlight));
        painter.drawText(QRect(0, 0, width(), height()), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_trailing);
    }
}
