#include "app/widgets/TagPickerPopup.h"

#include "app/widgets/ScreenPlacement.h"
#include "app/widgets/TagPickerView.h"

#include <QEvent>
#include <QVBoxLayout>

#include <utility>

TagPickerPopup::TagPickerPopup(const QStringList &availableTags, const QStringList &selectedTags, const QSet<QString> &mixedTags,
                               bool startInAddMode, QWidget *owner)
    : QFrame(owner, Qt::Popup)
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picker = new TagPickerView(availableTags, selectedTags, mixedTags, startInAddMode, this);
    layout->addWidget(m_picker);
}

void TagPickerPopup::release(TagPickerPopup *&popup, QObject *owner)
{
    if (TagPickerPopup *gone = std::exchange(popup, nullptr)) {
        gone->disconnect(owner);
        gone->deleteLater();
    }
}

void TagPickerPopup::placeNear(const QRect &row, int centreX, int gap)
{
    m_row = row;
    m_centreX = centreX;
    m_gap = gap;
    adjustSize();
    place();
}

void TagPickerPopup::place()
{
    if (m_row.isNull())
        return;
    const QRect area = ScreenPlacement::availableArea(parentWidget(), QPoint(m_centreX, m_row.center().y()));
    move(ScreenPlacement::beside(size(), m_row, m_centreX, m_gap, area).topLeft());
}

bool TagPickerPopup::event(QEvent *event)
{
    const bool handled = QFrame::event(event);
    // The picker's size changed (add mode, its notice, new tags): the popup
    // takes the height that shows all of it at its width, and no more.
    if (event->type() == QEvent::LayoutRequest)
        adjustSize();
    return handled;
}

void TagPickerPopup::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The picker grew or shrank (add mode, its notice, new tags): the popup
    // would otherwise run past the screen's edge from where it stood.
    place();
}

void TagPickerPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    Q_EMIT hidden();
}
