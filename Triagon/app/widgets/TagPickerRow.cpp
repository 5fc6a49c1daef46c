/*
 * Paints one tag capsule of the picker and passes clicks and pointer entry to the two callbacks it
 * was given. The picker drives the row's look through setLook, which also tells accessibility
 * clients when the selection flips or the row becomes the highlighted one. An accessible
 * interface, installed once per process through a factory when the first row is built, presents
 * each row as a button. Its state and actions are read from the row on every query, and its press
 * action calls activate, the same path a mouse release inside the row takes.
 */
#include "app/widgets/TagPickerRow.h"

#include "app/widgets/FocusRing.h"

#include <QAccessible>
#include <QApplication>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

class TagPickerRowAccessible : public QAccessibleWidget
{
public:
    explicit TagPickerRowAccessible(TagPickerRow *row) : QAccessibleWidget(row, QAccessible::Button) {}

    TagPickerRow *row() const { return static_cast<TagPickerRow *>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        // Focused only while the picker holding this row has the keyboard and highlights it; the
        // row itself never holds focus.
        s.focused = row()->isAccessibleFocus();
        // The "New" row has no on/off state, so it is neither selectable nor selected.
        if (!row()->isNewRow()) {
            s.selectable = true;
            s.selected = row()->isSelectedTag();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        if (row()->isNewRow())
            return {pressAction()};
        return {pressAction(), toggleAction()};
    }

    void doAction(const QString &name) override
    {
        // The toggle action is refused on the New row, matching actionNames, which does not offer
        // it there.
        if (name == pressAction() || (name == toggleAction() && !row()->isNewRow()))
            row()->activate();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *tagPickerRowFactory(const QString &className, QObject *object)
{
    // Matched by class name; null for anything else leaves other objects to other factories or
    // Qt's defaults.
    if (className == QLatin1String("TagPickerRow") && object && object->isWidgetType())
        return new TagPickerRowAccessible(static_cast<TagPickerRow *>(object));
    return nullptr;
}

} // namespace

TagPickerRow::TagPickerRow(QWidget *parent, std::function<void()> clicked, std::function<void()> entered)
    : QWidget(parent), m_clicked(std::move(clicked)), m_entered(std::move(entered))
{
    // A function-local static is initialised once, so the factory is installed a single time
    // however many rows are built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(tagPickerRowFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAttribute(Qt::WA_Hover, true);
    setCursor(Qt::PointingHandCursor);
    // Keys go to the picker, which moves the highlight between rows itself.
    setFocusPolicy(Qt::NoFocus);
}

void TagPickerRow::setLook(const QString &text, bool selected, const QColor &textColor, const QColor &fill, bool focused, bool isNewRow)
{
    // Both are worked out against the previous state before it is overwritten: a state-change
    // event goes out only when the selection flips, and focus is announced only when the row
    // becomes highlighted, not on every refresh while it stays so.
    const bool selectionChanged = selected != m_selected;
    const bool highlighted = focused && !m_focused;
    m_text = text;
    m_selected = selected;
    m_textColor = textColor;
    m_fill = fill;
    m_focused = focused;
    m_isNewRow = isNewRow;
    QFont f = font();
    f.setPixelSize(12);
    // Bold versus medium changes the text width, so updateGeometry follows to let the flow layout
    // wrap the rows again.
    f.setWeight(selected ? QFont::Bold : QFont::Medium);
    m_font = f;
    updateGeometry();
    update();
    if (selectionChanged && QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    if (highlighted)
        announceFocus();
}

bool TagPickerRow::isAccessibleFocus() const
{
    const QWidget *keyboard = QApplication::focusWidget();
    // True only if the focus widget contains this row: while the name field inside the picker has
    // the keyboard, the field is not an ancestor of the row, so this is false.
    return m_focused && keyboard && keyboard->isAncestorOf(this);
}

void TagPickerRow::announceFocus()
{
    // Nothing is sent without an assistive client, or while the picker does not hold the keyboard.
    if (!QAccessible::isActive() || !isAccessibleFocus())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void TagPickerRow::activate()
{
    if (m_clicked)
        m_clicked();
}

QSize TagPickerRow::sizeHint() const
{
    const QFontMetrics fm(m_font);
    // Text width plus 12 padding on each side; the New row adds 10 for the plus and 4 for its gap.
    // A 60-pixel label gives 84, or 98 for the New row, before the focus ring's room on every
    // side.
    int w = fm.horizontalAdvance(m_text) + 24;
    if (m_isNewRow)
        w += 10 + 4;
    // The capsule, and around it room for the focus ring and its gap.
    return QSize(w, fm.height() + 12) + 2 * QSize(FocusRing::room, FocusRing::room);
}

void TagPickerRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The capsule leaves the focus ring's room around it; a radius of half its height makes its
    // ends fully round.
    const QRectF capsule = FocusRing::faceRect(QRectF(rect()));
    const qreal radius = capsule.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawRoundedRect(capsule, radius, radius);
    // The highlighted row is where the picker's keys act: the focus ring goes
    // round it, outside the capsule, whose fill is the tag's colour.
    if (m_focused)
        FocusRing::paint(p, QRectF(rect()), rect().height() / 2.0, palette());
    p.setPen(m_textColor);
    p.setFont(m_font);
    // The 12 inset on each side matches the padding that sizeHint counts.
    QRectF textRect = capsule.adjusted(12, 0, -12, 0);
    if (m_isNewRow) {
        // A plus drawn with two strokes, then the label.
        const qreal cy = capsule.center().y();
        // The plus is centred 5 in, with arms 4 long (8 across); the label then starts 14 further
        // in, the 10 and 4 that sizeHint adds for the New row.
        const qreal cx = textRect.left() + 5;
        p.setPen(QPen(m_textColor, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(cx - 4, cy), QPointF(cx + 4, cy));
        p.drawLine(QPointF(cx, cy - 4), QPointF(cx, cy + 4));
        p.setPen(m_textColor);
        textRect.setLeft(textRect.left() + 14);
    }
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

void TagPickerRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release inside the row counts, so pressing and dragging off the row does nothing.
    if (rect().contains(event->position().toPoint()))
        activate();
}

void TagPickerRow::mousePressEvent(QMouseEvent *event)
{
    // Accepting keeps the press from going on to the parent widgets.
    event->accept();
}

void TagPickerRow::enterEvent(QEnterEvent *)
{
    // Hovering moves the picker's highlight to this row.
    if (m_entered)
        m_entered();
}
