#include "grid/CardHoverTracker.h"

#include "grid/ClipThumbnailView.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

CardHoverTracker::CardHoverTracker(QWidget *viewport) : QObject(viewport), m_viewport(viewport)
{
    m_viewport->installEventFilter(this);
    watchWindow();
}

void CardHoverTracker::cardHovered(ClipThumbnailView *card)
{
    if (m_card == card)
        return;
    clear();
    m_card = card;
}

void CardHoverTracker::cardLeft(ClipThumbnailView *card)
{
    if (m_card == card)
        m_card = nullptr;
}

void CardHoverTracker::clear()
{
    if (ClipThumbnailView *card = std::exchange(m_card, nullptr))
        card->endPointerHover();
}

void CardHoverTracker::watchWindow()
{
    QWidget *top = m_viewport->window();
    QWindow *window = top ? top->windowHandle() : nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

ClipThumbnailView *CardHoverTracker::cardAt(const QPointF &globalPosition) const
{
    // What lies over the cards (the player, the tour, a sheet's backdrop)
    // takes the pointer from them: ask the window, not the viewport.
    QWidget *top = m_viewport->window();
    QWidget *under = top->childAt(top->mapFromGlobal(globalPosition.toPoint()));
    for (; under && under != top; under = under->parentWidget()) {
        if (under->parentWidget() == m_viewport)
            return qobject_cast<ClipThumbnailView *>(under);
    }
    return nullptr;
}

bool CardHoverTracker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == m_viewport)
            watchWindow();
        break;
    case QEvent::MouseMove:
        if (m_card && watched == m_window && cardAt(static_cast<QMouseEvent *>(event)->globalPosition()) != m_card)
            clear();
        break;
    case QEvent::Leave:
        // The pointer left the window. (The viewport's own leave also comes
        // when the player is laid over it; the card beneath keeps its hover
        // for when the player goes.)
        if (watched == m_window)
            clear();
        break;
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        clear();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
