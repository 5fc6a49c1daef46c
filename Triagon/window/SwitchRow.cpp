/*
 * Ties a ToggleSwitch to a SymbolView: updateSymbol swaps the drawing and colour source whenever
 * the checked state changes, whether by the user (which also emits toggled) or by setOn (which
 * does not). Colours are held as functions rather than fixed values, so the secondary colour is
 * read each time it is asked for.
 */
#include "window/SwitchRow.h"

#include "app/widgets/FocusRing.h"
#include "app/widgets/SymbolView.h"
#include "app/widgets/ToggleSwitch.h"
#include "app/widgets/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

SwitchRow::SwitchRow(const QString &text, Drawer offSymbol, Drawer onSymbol, QWidget *parent)
    : QWidget(parent), m_offSymbol(std::move(offSymbol)), m_onSymbol(std::move(onSymbol))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Starts with the off drawing; the updateSymbol call at the end of the constructor sets the
    // real one.
    m_symbol = new SymbolView(m_offSymbol, 12, secondaryColor(), this);
    m_symbol->setFrameWidth(16);
    row->addWidget(m_symbol);
    m_label = WidgetStyle::label(text, 12, this);
    row->addWidget(m_label);
    row->addStretch(1);
    m_switch = new ToggleSwitch(text, this);
    // The symbol is updated before toggled is emitted, so receivers already see showsOnSymbol()
    // matching.
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        updateSymbol();
        Q_EMIT toggled(on);
    });
    row->addWidget(m_switch);
    updateSymbol();
}

void SwitchRow::setSymbolColors(ColorSource off, ColorSource on)
{
    m_offColor = std::move(off);
    m_onColor = std::move(on);
    updateSymbol();
}

void SwitchRow::setOn(bool on)
{
    // The blocker also stops this class's own toggled handler, so updateSymbol is called by hand
    // below.
    const QSignalBlocker blocker(m_switch);
    m_switch->setChecked(on);
    updateSymbol();
}

void SwitchRow::addTo(QBoxLayout *column)
{
    column->addSpacing(-FocusRing::room);
    column->addWidget(this);
    column->addSpacing(-FocusRing::room);
}

bool SwitchRow::isOn() const
{
    return m_switch->isChecked();
}

void SwitchRow::updateSymbol()
{
    m_showsOn = m_switch->isChecked();
    m_symbol->setDrawer(m_showsOn ? m_onSymbol : m_offSymbol);
    const ColorSource &color = m_showsOn ? m_onColor : m_offColor;
    // An unset colour source falls back to the live secondary colour.
    m_symbol->setColorSource(color ? color : secondaryColor());
}

SwitchRow::ColorSource SwitchRow::secondaryColor() const
{
    // Captures this and reads the colour at each call, so it follows palette changes; the returned
    // function must not outlive the row.
    return [this] { return WidgetStyle::secondary(m_symbol); };
}
