#include "grid/CardHoverTracker.h"

#include "grid/ClipThumbnailView.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

CardHoverTracker::CardHoverTracker(QWidget *viewport) : QObject(viewport), m_viewport(viewport)
{
    m_viewport->installEventFilter(this);
    m_follow.setInterval(followIntervalMs);
    connect(&m_follow, &QTimer::timeout, this, &CardHoverTracker::follow);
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

void CardHoverTracker::pointerAt(const QPoint &globalPosition, bool evenIfHovered)
{
    // Another window of Triagon's over the cards there (a menu, the tag
    // picker, an alert) has the pointer.
    const bool over = m_viewport->isVisible() && QApplication::topLevelAt(globalPosition) == m_viewport->window();
    ClipThumbnailView *card = over ? cardAt(globalPosition) : nullptr;
    if (card != m_card)
        clear();
    if (card && (evenIfHovered || !card->isCardHovered()))
        card->pointerAt(card->mapFromGlobal(QPointF(globalPosition)), QApplication::keyboardModifiers());
}

void CardHoverTracker::startFollowing(const QPoint &globalPosition)
{
    m_restingMs = 0;
    if (m_follow.isActive())
        return;
    m_followedAt = globalPosition;
    m_follow.start();
}

void CardHoverTracker::stopFollowing()
{
    m_follow.stop();
}

void CardHoverTracker::follow()
{
    const QPoint at = QCursor::pos();
    if (at == m_followedAt) {
        // A pointer at rest needs no asking; a drag that pauses this long
        // is rare, and the next move puts the hover right.
        m_restingMs += followIntervalMs;
        if (m_restingMs >= followRestMs)
            stopFollowing();
        return;
    }
    m_restingMs = 0;
    m_followedAt = at;
    pointerAt(at, true);
}

bool CardHoverTracker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == m_viewport)
            watchWindow();
        break;
    case QEvent::Enter:
        // The pointer came in from outside the window; whether a button is
        // held (a drag that began elsewhere) is not told.
        if (watched == m_window)
            startFollowing(static_cast<QEnterEvent *>(event)->globalPosition().toPoint());
        break;
    case QEvent::MouseButtonPress:
        if (watched == m_window)
            m_pressSeen = true;
        break;
    case QEvent::MouseMove:
        if (watched == m_window) {
            auto *move = static_cast<QMouseEvent *>(event);
            if (m_card && cardAt(move->globalPosition()) != m_card)
                clear();
            if (move->buttons() == Qt::NoButton) {
                // The cards hear the pointer again.
                m_pressSeen = false;
                stopFollowing();
            } else if (!m_pressSeen) {
                startFollowing(move->globalPosition().toPoint());
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == m_window) {
            auto *release = static_cast<QMouseEvent *>(event);
            if (release->buttons() == Qt::NoButton)
                m_pressSeen = false;
            // Once the release has reached its widget (a click may open the
            // player over the cards, or take a card away).
            const QPoint at = release->globalPosition().toPoint();
            QMetaObject::invokeMethod(
                this, [this, at] { pointerAt(at, false); }, Qt::QueuedConnection);
        }
        break;
    case QEvent::Leave:
        // The pointer left the window. (The viewport's own leave also comes
        // when the player is laid over it; the card beneath keeps its hover
        // for when the player goes.)
        if (watched == m_window) {
            stopFollowing();
            clear();
        }
        break;
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        stopFollowing();
        clear();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Files dragged over the window: what they land on is the window's
        // drop, not a card's hover.
        stopFollowing();
        clear();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
