#pragma once

#include <QProxyStyle>
#include <QString>

// The application's style with the focus ring of FocusRing on every standard
// Qt control that holds the keyboard focus (push and tool buttons, check
// boxes, combo boxes, fields, spin boxes, sliders, the items of a list), in
// place of the base style's own faint focus marks: a button styled by a
// style sheet included, since the sheet asks its base style for the focus
// frame. Controls that paint themselves draw the same ring through FocusRing.
class FocusRingStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Takes `base` over (the application's default style when null).
    explicit FocusRingStyle(QStyle *base = nullptr);

    // Makes `base` the application's style, under the rings.
    static void install(QStyle *base);
    // The name of the style under the rings (as QStyleFactory knows it), or
    // of `style` itself when it has none.
    static QString baseName(const QStyle *style);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};
