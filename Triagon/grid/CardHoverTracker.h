#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class ClipThumbnailView;
class QWidget;
class QWindow;

// Which card of the grid shows the pointer's hover (its expand and remove
// buttons, the scrub, the hovered stars): at most one, the card under the
// pointer. A card says itself when the pointer is over it (its own mouse
// moves); the tracker ends the hover of the card before it, and ends it as
// well when the window sees the pointer elsewhere (over another place of the
// window, outside it, dragging something over it) or the window loses the
// focus. The cards' own enter and leave events do not suffice: a drag from
// another program delivers none, and they are lost when the pointer crosses
// cards quickly.
class CardHoverTracker : public QObject
{
public:
    // Watches the viewport the cards lie in and, once it is shown, its window.
    explicit CardHoverTracker(QWidget *viewport);

    ClipThumbnailView *hoveredCard() const { return m_card; }
    // The pointer is over `card`: the card hovered before ends its hover.
    void cardHovered(ClipThumbnailView *card);
    // `card` ended its hover by itself.
    void cardLeft(ClipThumbnailView *card);
    // Ends the hover shown, if any.
    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    // The card that would take the pointer at a global position, or null.
    ClipThumbnailView *cardAt(const QPointF &globalPosition) const;

    QWidget *m_viewport;
    QPointer<QWindow> m_window;
    QPointer<ClipThumbnailView> m_card;
};
