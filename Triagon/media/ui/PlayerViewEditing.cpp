// The full player's in-place editing: the rename field that replaces the
// title, the tag picker popup, and the pointer on the title and the stars.
#include "media/ui/PlayerView.h"

#include "app/widgets/RenameTextField.h"
#include "app/widgets/TagPickerPopup.h"
#include "app/widgets/TagPickerView.h"
#include "library/model/FileName.h"
#include "media/ui/ScrubPlayerView.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

// A second call while a rename is already in progress does nothing. The field starts with the file
// name minus its extension, uses the title's font and parent, and takes the title's place in the
// title column.
void PlayerView::startRename()
{
    if (m_isRenaming)
        return;
    m_renameText = FileName::withoutExtension(m_clip.filename);
    m_isRenaming = true;
    QFont font = m_title->font();
    m_renameField = new RenameTextField(m_renameText, font, m_title->parentWidget());
    m_renameField->setFixedHeight(24);
    m_renameField->setAccessibleName(QStringLiteral("Clip name"));
    // m_renameText follows every edit, so commitRename reads the text from here rather than from
    // the field.
    connect(m_renameField, &QLineEdit::textChanged, this, [this](const QString &text) { m_renameText = text; });
    connect(m_renameField, &RenameTextField::committed, this, &PlayerView::commitRename);
    connect(m_renameField, &RenameTextField::cancelled, this, &PlayerView::cancelRename);
    // The layout hands back the item it replaced; it is ours to delete.
    delete m_titleColumn->replaceWidget(m_title, m_renameField);
    // replaceWidget does not hide the old widget; the title stays a child of the header, so it
    // must be hidden by hand.
    m_title->hide();
    m_renameField->show();
}

// The name is trimmed before editing ends. onRename is called only after the title is back in
// place, and a name that trims to empty ends the edit without renaming.
void PlayerView::commitRename()
{
    if (!m_isRenaming)
        return;
    const QString name = RenameTextField::trimmedName(m_renameText);
    endRename();
    if (!name.isEmpty() && m_actions.onRename)
        m_actions.onRename(name);
}

void PlayerView::cancelRename()
{
    if (m_isRenaming)
        endRename();
}

// The member is cleared and the field disconnected before it is removed, so a late committed or
// cancelled signal from the field cannot re-enter. deleteLater is used because this can run from
// inside the field's own signal.
void PlayerView::endRename()
{
    m_isRenaming = false;
    if (RenameTextField *field = m_renameField) {
        m_renameField = nullptr;
        field->disconnect(this);
        delete m_titleColumn->replaceWidget(field, m_title);
        field->hide();
        field->deleteLater();
    }
    m_title->show();
    // Focus returns to the panel so its keys act again.
    setFocus(Qt::OtherFocusReason);
}

RenameTextField *PlayerView::renameField() const
{
    // Null whenever no rename is in progress.
    return m_renameField.data();
}

// Asking for the state the picker is already in does nothing. To close, the visible popup is
// hidden and its hidden signal runs onPickerHidden; otherwise onPickerHidden is called directly.
// Each opening builds a new popup from the available tags and the clip's tags.
void PlayerView::setTagPickerShown(bool shown)
{
    if (shown == m_showTagPicker)
        return;
    if (!shown) {
        if (m_popup && m_popup->isVisible())
            m_popup->hide(); // the hide event finishes the close
        else
            onPickerHidden();
        return;
    }
    m_showTagPicker = true;
    m_popup = new TagPickerPopup(m_availableTags, m_clip.tags, {}, false, this);
    m_picker = m_popup->picker();
    connect(m_picker, &TagPickerView::tagToggled, this, [this](const QString &tag) {
        if (m_actions.onToggleTag)
            m_actions.onToggleTag(tag);
    });
    connect(m_picker, &TagPickerView::tagAdded, this, [this](const QString &tag) {
        if (m_actions.onAddTag)
            m_actions.onAddTag(tag);
    });
    connect(m_picker, &TagPickerView::dismissed, this, [this] { setTagPickerShown(false); });
    // Whatever hides the popup, the hidden signal clears the flag and releases the popup, keeping
    // m_showTagPicker in step with what is on screen.
    connect(m_popup, &TagPickerPopup::hidden, this, &PlayerView::onPickerHidden);
    // Below the tags row; above it when the screen ends.
    m_popup->placeNear(QRect(m_tagsRow->mapToGlobal(QPoint(0, 0)), m_tagsRow->size()),
                       m_tagsRow->mapToGlobal(m_tagsRow->rect().center()).x(), 6);
    m_popup->show();
    m_picker->setFocus(Qt::PopupFocusReason);
}

// Returns at once when the flag is already clear and no popup is left, so a second call after the
// first clean-up does nothing.
void PlayerView::onPickerHidden()
{
    if (!m_showTagPicker && !m_popup)
        return;
    m_showTagPicker = false;
    m_picker = nullptr;
    TagPickerPopup::release(m_popup, this);
    setFocus(Qt::PopupFocusReason);
}

// Checks run in this order: an arrow key on any filtered tool button goes to handleKey first. Then
// a left double-click on the title starts a rename and is consumed. Finally, a star's Enter sets
// the hover to its rating and Leave sets it to 0. Every event not consumed goes on to the base
// filter.
bool PlayerView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QToolButton *>(watched)) {
        // A button Tab reached leaves the arrows to the player (the previous
        // and next clip) rather than moving the focus with them.
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && handleKey(key))
            return true;
    }
    if (watched == m_video && event->type() == QEvent::Resize) {
        placeWaitingNotice();
    } else if (watched == m_title && event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            startRename();
            return true;
        }
    } else if (auto *star = qobject_cast<QToolButton *>(watched); star && m_stars.contains(star)) {
        if (event->type() == QEvent::Enter)
            setHoveredStar(static_cast<int>(m_stars.indexOf(star)) + 1);
        else if (event->type() == QEvent::Leave)
            setHoveredStar(0);
    }
    return QWidget::eventFilter(watched, event);
}
