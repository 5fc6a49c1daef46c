#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QTimer>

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
//
// A drag that began outside the window (the button pressed over another
// program or the desktop) tells the cards nothing: the window system gives
// the window the pointer's entry and then, while another program holds the
// pointer, no move and no release; or Qt drops the moves and the release of
// a button it never saw pressed. So from the window's entry, and while such
// a drag crosses it, the tracker follows the pointer itself (it asks where
// the pointer is, a few times a second, until the window hears a plain move
// again), and once such a drag ends over the window the card under the
// pointer shows the hover.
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

    // How often the pointer is asked for while the tracker follows it, and
    // how long it may rest before the tracker stops asking.
    static constexpr int followIntervalMs = 100;
    static constexpr int followRestMs = 5000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    // The card that would take the pointer at a global position, or null.
    ClipThumbnailView *cardAt(const QPointF &globalPosition) const;
    // The card under `globalPosition` shows the hover, as a move there would
    // show it, and no other; a card already showing it is left as it is
    // unless `evenIfHovered`.
    void pointerAt(const QPoint &globalPosition, bool evenIfHovered);
    void startFollowing(const QPoint &globalPosition);
    void stopFollowing();
    void follow();

    QWidget *m_viewport;
    QPointer<QWindow> m_window;
    QPointer<ClipThumbnailView> m_card;
    // The window saw the press of the buttons now held: the drag is its own,
    // and Qt gives its moves and its release to the widget pressed.
    bool m_pressSeen = false;
    QTimer m_follow;
    QPoint m_followedAt;
    int m_restingMs = 0;
};
