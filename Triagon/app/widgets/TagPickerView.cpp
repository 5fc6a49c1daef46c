/*
 * Builds the tag picker panel: a title with a painted Return hint, a note shown while some tags
 * are mixed, a wrapping flow of one TagPickerRow per available tag plus a trailing New row, and a
 * hidden add row with a name field and its notice. The three tag lists are the panel's state;
 * setTags stores them and rebuilds the rows only when the available list changes, otherwise it
 * restyles them through refreshRows. The highlighted index runs from 0 to the number of tags, that
 * last value being the New row, and follows the arrow keys and the pointer. Clicks and Space emit
 * tagToggled, commit emits tagAdded for a valid new name, and Return or Escape outside the field
 * emit dismissed.
 */
#include "app/widgets/TagPickerView.h"

#include "app/TagColor.h"
#include "app/widgets/FlowLayout.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/TagPickerRow.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool isControlOrFormat(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    // Control and format characters are refused in tag names.
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

} // namespace

TagPickerView::TagPickerView(const QStringList &availableTags, const QStringList &selectedTags, const QSet<QString> &mixedTags,
                             bool startInAddMode, QWidget *parent)
    : QWidget(parent), m_available(availableTags), m_selected(selectedTags), m_mixed(mixedTags), m_startInAddMode(startInAddMode)
{
    // The panel itself takes the keyboard; arrow keys and Space act on the highlighted row, which
    // never takes focus.
    setFocusPolicy(Qt::StrongFocus);
    // A fixed width gives the flow a known width to wrap at, from which fitContents takes the
    // height.
    setFixedWidth(280);
    setAccessibleName(QStringLiteral("Tags"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Tags"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    title->setFont(titleFont);
    // The "↵ done" hint only repeats what Return does: it is painted into a
    // space kept for it, so that screen readers do not read it out.
    m_hintFont = font();
    m_hintFont.setPixelSize(10);
    m_hintFont.setWeight(QFont::Medium);
    // The spacer is the hint's size in the hint font, so paintEvent can draw the hint into the
    // spacer's geometry.
    const QSize hintSize = QFontMetrics(m_hintFont).size(Qt::TextSingleLine, hintText());
    m_hintSpace = new QSpacerItem(hintSize.width(), hintSize.height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(title);
    header->addStretch(1);
    header->addItem(m_hintSpace);
    column->addLayout(header);

    m_mixedNote = new QLabel(QStringLiteral("− means tagged on some selected clips. Click to add it to all."), this);
    m_mixedNote->setWordWrap(true);
    QFont captionFont = m_mixedNote->font();
    captionFont.setPixelSize(11);
    m_mixedNote->setFont(captionFont);
    m_mixedNote->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_mixedNote);

    m_flowHost = new QWidget(this);
    // Each row keeps room for its focus ring around its capsule: the
    // capsules stand 8 apart.
    m_flow = new FlowLayout(8 - 2 * FocusRing::room, m_flowHost);
    column->addWidget(m_flowHost);

    m_addRow = new QWidget(this);
    auto *addLayout = new QHBoxLayout(m_addRow);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->setSpacing(8);
    m_field = new QLineEdit(m_addRow);
    m_field->setPlaceholderText(QStringLiteral("New tag name..."));
    QFont fieldFont = m_field->font();
    fieldFont.setPixelSize(12);
    fieldFont.setWeight(QFont::Medium);
    m_field->setFont(fieldFont);
    m_field->setAccessibleName(QStringLiteral("New tag name"));
    m_field->installEventFilter(this);
    m_addButton = new QPushButton(QStringLiteral("Add"), m_addRow);
    // Return reaches commit through the field's returnPressed, so the button is neither default
    // nor auto-default and is not pressed by Return as well.
    m_addButton->setDefault(false);
    m_addButton->setAutoDefault(false);
    addLayout->addWidget(m_field, 1);
    addLayout->addWidget(m_addButton);
    column->addWidget(m_addRow);

    m_notice = new QLabel(QStringLiteral("Use a folder-safe name without slashes, colons, or control characters."), this);
    m_notice->setWordWrap(true);
    m_notice->setFont(captionFont);
    QPalette noticePalette = m_notice->palette();
    noticePalette.setColor(QPalette::WindowText, QColor(220, 38, 38));
    m_notice->setPalette(noticePalette);
    column->addWidget(m_notice);

    // Every edit revalidates, enabling Add only for a valid name and showing or hiding the notice.
    connect(m_field, &QLineEdit::textChanged, this, [this] { updateNotice(); });
    connect(m_field, &QLineEdit::returnPressed, this, &TagPickerView::commit);
    connect(m_addButton, &QPushButton::clicked, this, &TagPickerView::commit);

    // With the field empty, updateNotice leaves Add disabled and the notice hidden.
    rebuildRows();
    m_addRow->setVisible(false);
    updateNotice();
}

QString TagPickerView::hintText()
{
    return QStringLiteral("↵ done");
}

QString TagPickerView::trimmedTagName(const QString &text)
{
    // QString::trimmed removes every white-space and line-break character at
    // both ends, which is both trims in one. The composed form is the one the
    // session keeps, so that a name typed with a combining accent is found
    // among the applied tags as the same tag.
    return text.trimmed().normalized(QString::NormalizationForm_C);
}

bool TagPickerView::isValidTagName(const QString &text)
{
    // Trimmed before checking, so " a " passes as "a" and input made only of white space is empty
    // and refused.
    const QString name = trimmedTagName(text);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // toUcs4 gives whole code points, so a character outside the basic plane is checked as one
    // character and not as two halves.
    for (char32_t c : name.toUcs4()) {
        if (c == U'/' || c == U':' || c == U'\\' || isControlOrFormat(c))
            return false;
    }
    return true;
}

void TagPickerView::setTags(const QStringList &availableTags, const QStringList &selectedTags, const QSet<QString> &mixedTags)
{
    // Compared before m_available is overwritten.
    const bool rowsChanged = availableTags != m_available;
    m_available = availableTags;
    m_selected = selectedTags;
    m_mixed = mixedTags;
    // Keeps the highlight within 0 to the tag count, the New row's index: a highlight at 5 when
    // the list shrinks to 3 tags moves to 3, the New row.
    if (m_focusedIndex > m_available.size())
        m_focusedIndex = static_cast<int>(m_available.size());
    if (rowsChanged)
        rebuildRows();
    else
        refreshRows();
}

void TagPickerView::rebuildRows()
{
    // Deleting a row also removes it from the flow layout.
    for (QWidget *row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    // "<=" runs once more than there are tags: the last row, at index size, is the New row.
    for (int i = 0; i <= m_available.size(); ++i) {
        auto *row = new TagPickerRow(
            m_flowHost,
            [this, i] {
                if (i < m_available.size()) {
                    setFocusedIndex(i);
                    toggleRow(i);
                    setFocus(Qt::MouseFocusReason);
                } else {
                    startAdding(Qt::MouseFocusReason);
                }
            },
            [this, i] { setFocusedIndex(i); });
        if (i < m_available.size()) {
            row->setAccessibleName(m_available.at(i));
        } else {
            row->setAccessibleName(QStringLiteral("New tag"));
        }
        m_flow->addWidget(row);
        m_rows.append(row);
    }
    refreshRows();
}

void TagPickerView::refreshRows()
{
    m_mixedNote->setVisible(!m_mixed.isEmpty());
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    QColor newFill = palette().color(QPalette::WindowText);
    newFill.setAlphaF(0.08f);
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *row = static_cast<TagPickerRow *>(m_rows.at(i));
        // No row is drawn highlighted while adding, since the field has the keyboard then.
        const bool focused = m_focusedIndex == i && !m_isAddingNew;
        if (i < m_available.size()) {
            const QString &tag = m_available.at(i);
            const bool selected = m_selected.contains(tag);
            const bool mixed = m_mixed.contains(tag);
            const QColor color = tagColor(tag);
            QColor fill = color;
            // Unselected tags get a faint fill of their colour with coloured text; selected ones a
            // full fill with white text.
            if (!selected)
                fill.setAlphaF(0.1f);
            // Mixed tags get a leading minus, which the mixed note explains.
            row->setLook(mixed ? QStringLiteral("− ") + tag : tag, selected, selected ? QColor(Qt::white) : color, fill, focused, false);
        } else {
            row->setLook(QStringLiteral("New"), false, secondary, newFill, focused, true);
        }
    }
    m_flowHost->updateGeometry();
    fitContents();
}

void TagPickerView::setFocusedIndex(int index)
{
    // Returning early saves restyling every row when the pointer re-enters the row already
    // highlighted.
    if (index == m_focusedIndex)
        return;
    m_focusedIndex = index;
    refreshRows();
}

void TagPickerView::moveFocus(int delta)
{
    const int count = static_cast<int>(m_available.size());
    // No wrap-around: with 3 tags, Right on the New row (3) asks for 4 and is clamped back to 3,
    // and Left on the first row stays at 0.
    setFocusedIndex(std::clamp(m_focusedIndex + delta, 0, count));
}

void TagPickerView::setAddingNew(bool adding)
{
    if (adding == m_isAddingNew)
        return;
    m_isAddingNew = adding;
    m_addRow->setVisible(adding);
    updateNotice();
    refreshRows();
}

void TagPickerView::updateNotice()
{
    const QString text = m_field->text();
    const bool valid = isValidTagName(text);
    m_addButton->setEnabled(valid);
    // Shown only while adding and after something has been typed, so an empty field shows no error
    // even though it would not pass.
    m_notice->setVisible(m_isAddingNew && !text.isEmpty() && !valid);
    fitContents();
}

void TagPickerView::fitContents()
{
    // The rows wrap: the height that shows them all is the one for the
    // picker's width, which a window's adjustSize() takes. Inside a popup the
    // popup sizes itself that way once told the picker's size has changed;
    // the picker's own adjustSize() would take its size hint, as if the rows
    // stood in one line, and cut the lines below the first.
    if (layout())
        layout()->activate();
    if (isWindow())
        adjustSize();
    else
        updateGeometry();
}

void TagPickerView::startAdding(Qt::FocusReason reason)
{
    setAddingNew(true);
    m_field->setFocus(reason);
}

void TagPickerView::toggleRow(int index)
{
    // Out-of-range indexes, the New row's among them, emit nothing.
    if (index >= 0 && index < m_available.size())
        Q_EMIT tagToggled(m_available.at(index));
}

void TagPickerView::commit()
{
    const QString name = trimmedTagName(m_field->text());
    if (!isValidTagName(name))
        return;
    // Read before emitting: a name already on the clips is announced as added but not toggled,
    // since toggling would take it off.
    const bool alreadyApplied = m_selected.contains(name);
    Q_EMIT tagAdded(name);
    if (!alreadyApplied)
        Q_EMIT tagToggled(name);
    // The field is cleared but add mode stays open for another name.
    m_field->clear();
}

void TagPickerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first showing chooses the starting mode and focus; later ones keep what the user
    // left.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_startInAddMode) {
        setAddingNew(true);
        // The field takes the focus once the add row has been laid out.
        QTimer::singleShot(50, this, [this] {
            // Add mode may have been left during the wait; the field then does not take the focus.
            if (m_isAddingNew)
                m_field->setFocus(Qt::OtherFocusReason);
        });
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

bool TagPickerView::eventFilter(QObject *watched, QEvent *event)
{
    // Escape in the field leaves add mode and returns the keys to the panel, without the event
    // reaching the field or the popup.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            setAddingNew(false);
            setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    // Accepting the ShortcutOverride claims Escape for the field, so that no shortcut takes it and
    // the KeyPress above arrives.
    if (watched == m_field && event->type() == QEvent::ShortcutOverride) {
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TagPickerView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (m_isAddingNew) {
        if (key == Qt::Key_Escape) {
            setAddingNew(false);
            setFocus(Qt::OtherFocusReason);
            event->accept();
            return;
        }
        // Other keys in add mode are ignored and go on to the parent.
        event->ignore();
        return;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        moveFocus(-1);
        event->accept();
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        moveFocus(+1);
        event->accept();
        return;
    case Qt::Key_Space:
        // Space does what a click on the highlighted row does: it toggles a
        // tag, and on "New tag" it opens the field for a new name, so that a
        // new tag can be named and applied without the pointer.
        if (m_focusedIndex < m_available.size())
            toggleRow(m_focusedIndex);
        else
            startAdding(Qt::TabFocusReason);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Outside the field Escape closes the whole picker, unlike inside it, where it only leaves add
    // mode.
    case Qt::Key_Escape:
        event->accept();
        Q_EMIT dismissed();
        return;
    default:
        event->ignore();
    }
}

void TagPickerView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Qt announces the panel itself after this; its highlighted row is the
    // focus that a screen reader should read next.
    QTimer::singleShot(0, this, [this] {
        // A zero delay runs this after the panel's own announcement; value() gives null for an
        // index with no row, and then nothing is announced.
        if (auto *row = static_cast<TagPickerRow *>(m_rows.value(m_focusedIndex)))
            row->announceFocus();
    });
}

void TagPickerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.15f);
    p.setPen(QPen(border, 1));
    p.setBrush(palette().color(QPalette::Base));
    // A half-pixel inset puts the 1-pixel border on pixel centres, wholly inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    QColor hintColor = palette().color(QPalette::PlaceholderText);
    hintColor.setAlphaF(0.6f);
    p.setPen(hintColor);
    p.setFont(m_hintFont);
    // The hint is drawn right-aligned wherever the header layout has currently put its spacer.
    p.drawText(m_hintSpace->geometry(), Qt::AlignRight | Qt::AlignVCenter, hintText());
}
