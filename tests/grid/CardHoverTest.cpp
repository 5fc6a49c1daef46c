#include "GridTestSupport.h"

#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The live cards that show any hover: buttons, a scrub or hovered stars.
QList<ClipThumbnailView *> hoveredCards(const GridFixture &f)
{
    QList<ClipThumbnailView *> hovered;
    for (ClipThumbnailView *card : f.grid->liveCards()) {
        if (card->isCardHovered() || card->isHovering() || card->hoveredStar() > 0)
            hovered.append(card);
    }
    return hovered;
}

// The pointer moved as the window system moves it: through the window.
void pointTo(ClipThumbnailView *card)
{
    QTest::mouseMove(card, card->posterRect().center().toPoint());
}

void dragOver(QWindow *window, const QPoint &pos)
{
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/footage/Dropped.mov"))});
    QDragEnterEvent enter(pos, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    QDropEvent drop(pos, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
}

// Puts the pointer back where it was when the test ends: a window shown
// later under where the test left it would get it, and its cards their hover.
struct PointerBack
{
    const QPoint before = QCursor::pos();
    ~PointerBack() { QCursor::setPos(before); }
};

} // namespace

// A shown grid of three cards, A, B and C.
class CardHover : public ::testing::Test
{
protected:
    using Cards = QList<ClipThumbnailView *>;
    void SetUp() override { ASSERT_TRUE(a && b && c); }

    GridFixture f{{testClip(QStringLiteral("A.mov")), testClip(QStringLiteral("B.mov")), testClip(QStringLiteral("C.mov"))}};
    ClipThumbnailView *a = f.card(0);
    ClipThumbnailView *b = f.card(1);
    ClipThumbnailView *c = f.card(2);
    const PointerBack back;
};

// Exactly the card under the pointer shows hover, and none once the pointer
// is elsewhere, whatever enter and leave events the cards got.
TEST_F(CardHover, OnlyTheCardUnderThePointerShowsHover)
{
    // Crossed quickly: the leave of the first card never came.
    sendMove(a, a->posterRect().center());
    sendMove(b, b->posterRect().center());
    EXPECT_EQ(hoveredCards(f), Cards{b});
    EXPECT_EQ(f.store->hoveredClipID(), f.clip(1).id);

    // Crossed through the window, then onto the grid's empty space.
    pointTo(a);
    pointTo(c);
    EXPECT_EQ(hoveredCards(f), Cards{c});
    QTest::mouseMove(f.grid->viewport(), QPoint(f.grid->viewport()->width() / 2, f.grid->viewport()->height() - 10));
    EXPECT_EQ(hoveredCards(f), Cards{});
    EXPECT_FALSE(f.store->hoveredClipID().has_value());

    // Files dragged from another program onto another card: no leave, no enter.
    pointTo(a);
    ASSERT_EQ(hoveredCards(f), Cards{a});
    dragOver(f.grid->windowHandle(), b->mapTo(f.grid.get(), b->posterRect().center().toPoint()));
    EXPECT_EQ(hoveredCards(f), Cards{});
    QTest::mouseMove(b, b->posterRect().center().toPoint() + QPoint(5, 0));
    EXPECT_EQ(hoveredCards(f), Cards{b});

    // The pointer leaves the window; the window loses the focus.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.grid->windowHandle(), &leave);
    EXPECT_EQ(hoveredCards(f), Cards{});
    sendMove(c, c->posterRect().center());
    ASSERT_EQ(hoveredCards(f), Cards{c});
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(f.grid.get(), &deactivate);
    EXPECT_EQ(hoveredCards(f), Cards{});
}

namespace {

// Another program holds the pointer (a drag began over it): its moves reach
// no widget of the window.
struct PlainMovesHeldElsewhere : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::MouseMove && static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton;
    }
};

} // namespace

// A drag that began outside the window (pressed over another program, then
// across card A, released over card B), of which the window hears nothing
// after the pointer came in: B shows the hover, A none.
TEST_F(CardHover, TheCardUnderThePointerShowsHoverWhenADragFromOutsideEnds)
{
    QWindow *window = f.grid->windowHandle();
    PlainMovesHeldElsewhere held;
    window->installEventFilter(&held);
    const auto put = [](const QPoint &global) {
        QCursor::setPos(global);
        QCoreApplication::processEvents();
    };
    const auto at = [](ClipThumbnailView *card) { return card->mapToGlobal(card->posterRect().center().toPoint()); };

    put(window->geometry().bottomRight() + QPoint(40, 40));
    put(at(a));
    ASSERT_EQ(hoveredCards(f), Cards{a});
    put(at(b));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hoveredCards(f) == Cards{b}; }, 5000));
    EXPECT_TRUE(b->isHovering());
    EXPECT_EQ(f.store->hoveredClipID(), f.clip(1).id);
}
