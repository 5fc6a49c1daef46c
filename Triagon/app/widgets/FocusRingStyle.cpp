#include "app/widgets/FocusRingStyle.h"

#include "app/widgets/FocusRing.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>
#include <QTabBar>

#include <algorithm>

namespace {

// Corners of the ring around a standard control: those of the base style's
// frames, and never more than a capsule.
qreal ringRadius(const QRectF &rect)
{
    return std::min<qreal>(5, rect.height() / 2);
}

// Controls whose ring comes with their complex control or their own frame,
// not with the focus frame the base style draws inside them.
bool ringedElsewhere(const QWidget *widget)
{
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QLineEdit *>(widget);
}

// A field inside a combo box or spin box: the control around it shows the ring.
bool isInnerField(const QWidget *widget)
{
    const QWidget *parent = widget ? widget->parentWidget() : nullptr;
    return qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent);
}

} // namespace

FocusRingStyle::FocusRingStyle(QStyle *base) : QProxyStyle(base)
{
}

void FocusRingStyle::install(QStyle *base)
{
    QApplication::setStyle(new FocusRingStyle(base));
}

QString FocusRingStyle::baseName(const QStyle *style)
{
    if (const auto *rings = qobject_cast<const FocusRingStyle *>(style))
        return rings->baseStyle() ? rings->baseStyle()->name() : QString();
    return style ? style->name() : QString();
}

void FocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (element == PE_FrameFocusRect) {
        if (!widget || ringedElsewhere(widget))
            return;
        // Within a list or a tab bar the focus is on one item: the ring goes
        // round it. Anything else is one control, ringed along its edge.
        if (qobject_cast<const QAbstractItemView *>(widget) || qobject_cast<const QTabBar *>(widget)) {
            FocusRing::paint(*painter, QRectF(option->rect), 3, option->palette);
            return;
        }
        if (widget->hasFocus())
            FocusRing::paint(*painter, QRectF(widget->rect()), ringRadius(widget->rect()), widget->palette());
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_FrameLineEdit && (option->state & State_HasFocus) && qobject_cast<const QLineEdit *>(widget) && !isInnerField(widget))
        FocusRing::paint(*painter, QRectF(option->rect), ringRadius(option->rect), option->palette);
}

void FocusRingStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // Fusion marks a focused push button by a tint of its frame alone, and
    // asks for no focus frame: the ring goes on here.
    if (element == CE_PushButton && (option->state & State_HasFocus))
        FocusRing::paint(*painter, QRectF(option->rect), ringRadius(option->rect), option->palette);
}

void FocusRingStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                        const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const bool ringed = control == CC_ComboBox || control == CC_SpinBox || control == CC_Slider;
    if (ringed && (option->state & State_HasFocus))
        FocusRing::paint(*painter, QRectF(option->rect), ringRadius(option->rect), option->palette);
}
