/*
 * Tests for how clicks, stars, menus and hover buttons on grid cards change the shared clip store.
 * Each test builds a GridFixture of clips and drives the cards with synthesized mouse events or
 * emitted card signals. It then checks the store's selection, ratings, tags, clip list and undo
 * title, or the grid's anchor and expanded clip. Selection expectations are written as fixture
 * indices, which the ids helper turns into clip ids.
 */
#include "GridTestSupport.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Card index i shows clip Ci, in the store's order.
QList<Clip> fiveClips()
{
    QList<Clip> clips;
    for (int i = 0; i < 5; ++i)
        clips << testClip(QStringLiteral("C%1.MOV").arg(i));
    return clips;
}

// The poster's centre is the click point the tests use to hit a card outside its stars, name and
// buttons.
QPointF posterPoint(ClipThumbnailView *card)
{
    return card->posterRect().center();
}

// Repeated indices collapse, because the result is a set.
QSet<QUuid> ids(const GridFixture &f, std::initializer_list<int> indices)
{
    QSet<QUuid> result;
    for (int i : indices)
        result.insert(f.clip(i).id);
    return result;
}

} // namespace

TEST(CardSelection, ClickControlClickAndShiftClickFollowTheOnScreenOrder)
{
    GridFixture f(fiveClips());
    // The grid selects its first clip when it is first shown.
    EXPECT_EQ(f.store->selectedClipIDs(), ids(f, {0}));

    // A plain click replaces the first-shown selection and makes the clicked card the anchor.
    click(f.card(1), posterPoint(f.card(1)));
    EXPECT_EQ(f.store->selectedClipIDs(), ids(f, {1}));
    EXPECT_EQ(f.grid->selectionAnchorID(), f.clip(1).id);

    // A click on the info area selects as well.
    click(f.card(2), f.card(2)->starRowRect().bottomRight() + QPointF(40, -4));
    EXPECT_EQ(f.store->selectedClipIDs(), ids(f, {2}));

    // Ctrl adds card 4 to {2} and moves the anchor to card 4.
    click(f.card(4), posterPoint(f.card(4)), Qt::ControlModifier);
    EXPECT_EQ(f.store->selectedClipIDs(), ids(f, {2, 4}));
    EXPECT_EQ(f.grid->selectionAnchorID(), f.clip(4).id);

    // Shift extends from the anchor (4) back to 1; earlier ones stay.
    click(f.card(1), posterPoint(f.card(1)), Qt::ShiftModifier);
    EXPECT_EQ(f.store->selectedClipIDs(), ids(f, {1, 2, 3, 4}));
    EXPECT_EQ(f.grid->selectionAnchorID(), f.clip(4).id);

    // Ctrl-click on the only selected card empties the selection but records the anchor.
    click(f.card(0), posterPoint(f.card(0)));
    click(f.card(0), posterPoint(f.card(0)), Qt::ControlModifier);
    EXPECT_TRUE(f.store->selectedClipIDs().isEmpty());
    EXPECT_EQ(f.grid->selectionAnchorID(), f.clip(0).id);
    // The selection is empty, but anchor 0 still starts the range, so Shift on 2 gives 0, 1 and 2.
    click(f.card(2), posterPoint(f.card(2)), Qt::ShiftModifier);
    EXPECT_EQ(f.store->selectedClipIDs(), ids(f, {0, 1, 2}));
}

TEST(CardSelection, ShiftClickWithoutAnchorSelectsTheClipAndShiftControlToggles)
{
    GridFixture f(fiveClips());
    // A second grid shown while something is selected records no anchor.
    f.store->setSelectedClipIDs(ids(f, {4}));
    // This second grid shares the fixture's store and settings, so it sees the selection of clip 4
    // as soon as it is shown.
    ClipGridView grid(f.store.get(), f.settings.get(), GridEngines{}, false);
    grid.resize(1200, 800);
    grid.show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(grid.selectionAnchorID().has_value());
    // With the selection now empty and no anchor, the next Shift-click has nothing to extend from.
    f.store->setSelectedClipIDs({});
    ClipThumbnailView *card = grid.cardFor(f.clip(3).id);
    ASSERT_NE(card, nullptr);
    click(card, posterPoint(card), Qt::ShiftModifier);
    EXPECT_EQ(f.store->selectedClipIDs(), ids(f, {3}));
    EXPECT_EQ(grid.selectionAnchorID(), f.clip(3).id);
    // With an anchor, Shift+Ctrl extends the range.
    ClipThumbnailView *other = grid.cardFor(f.clip(1).id);
    click(other, posterPoint(other), Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(f.store->selectedClipIDs(), ids(f, {1, 2, 3}));
}

TEST(CardSelection, AClickOnEmptySpaceClearsTheSelectionAndTheHoveredClip)
{
    GridFixture f(fiveClips());
    f.store->setHoveredClipID(f.clip(0).id);
    // The click lands 5 points in from the viewport's left edge and 5 points above its bottom,
    // below the cards of five clips.
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, QPoint(5, f.grid->viewport()->height() - 5));
    EXPECT_TRUE(f.store->selectedClipIDs().isEmpty());
    EXPECT_FALSE(f.store->hoveredClipID().has_value());
}

TEST(CardEdits, AStarRatesTheCardOrTheWholeSelectionThatHoldsIt)
{
    GridFixture f(fiveClips());
    ClipThumbnailView *card = f.card(0);
    // Clip 0 is the whole selection here, so the undo title uses the single-clip form with the old
    // and new rating.
    click(card, card->starRect(3).center());
    EXPECT_EQ(f.store->clips().at(0).rating, 3);
    EXPECT_EQ(f.store->undoTitle().value_or(QString()), QStringLiteral("Undo Rate 0→3★"));

    // Two selected clips holding the card: both are rated, as one action.
    f.store->setSelectedClipIDs(ids(f, {1, 2}));
    // Card 1 belongs to the selection {1, 2}, so both clips get 5 stars in one undo record titled
    // by their count.
    click(f.card(1), f.card(1)->starRect(5).center());
    EXPECT_EQ(f.store->clips().at(1).rating, 5);
    EXPECT_EQ(f.store->clips().at(2).rating, 5);
    EXPECT_EQ(f.store->undoTitle().value_or(QString()), QStringLiteral("Undo Rate 2 clips"));

    // A card outside the selection rates itself alone.
    click(f.card(4), f.card(4)->starRect(1).center());
    EXPECT_EQ(f.store->clips().at(4).rating, 1);
    EXPECT_EQ(f.store->clips().at(1).rating, 5);
    EXPECT_EQ(f.store->clips().at(3).rating, 0);
}

TEST(CardEdits, StarHoverFollowsThePointerInEighteenPointStepsAndTheStarsCloseUpOnTheSmallestCards)
{
    GridFixture f(fiveClips());
    ClipThumbnailView *card = f.card(0);
    const QRectF row = card->starRowRect();
    const qreal y = row.center().y();
    // A step of 18 points per star, traced: offset 0 and 17.9 give star 1, offset 18 gives star 2,
    // and the row's right edge gives star 5.
    sendMove(card, QPointF(row.left(), y));
    EXPECT_EQ(card->hoveredStar(), 1);
    sendMove(card, QPointF(row.left() + 17.9, y));
    EXPECT_EQ(card->hoveredStar(), 1);
    sendMove(card, QPointF(row.left() + 18, y));
    EXPECT_EQ(card->hoveredStar(), 2);
    sendMove(card, QPointF(row.right() - 0.5, y));
    EXPECT_EQ(card->hoveredStar(), 5);
    // A point 20 points above the row is off the stars, so no star is hovered.
    sendMove(card, QPointF(row.center().x(), row.top() - 20));
    EXPECT_EQ(card->hoveredStar(), 0);

    // Five columns in the narrowest window: the stars close up beside the
    // tag button instead of running under it, and still rate.
    QList<Clip> tagged = fiveClips();
    for (Clip &clip : tagged)
        clip.tags = {QStringLiteral("Dunk"), QStringLiteral("B-roll")};
    // A window 544 points wide with five columns gives the smallest cards, and every clip carries
    // two tags so each card shows its tag button.
    GridFixture small(tagged, {}, QSize(800 - 256, 600));
    small.store->setGridColumns(5);
    ClipThumbnailView *tiny = small.card(0);
    const QRectF stars = tiny->starRowRect();
    EXPECT_LT(stars.width(), row.width());
    EXPECT_LE(stars.right(), tiny->tagIconRect().left());
    EXPECT_TRUE(tiny->bodyRect().contains(stars));
    sendMove(tiny, QPointF(stars.right() - 0.5, stars.center().y()));
    EXPECT_EQ(tiny->hoveredStar(), 5);
    click(tiny, tiny->starRect(4).center());
    EXPECT_EQ(small.store->clips().at(0).rating, 4);
}

TEST(CardEdits, TagEditsFromTheMenuFollowTheSelectionAndRemoveTagUsesItsWording)
{
    QList<Clip> clips = fiveClips();
    clips[0].tags = {QStringLiteral("Dunk")};
    clips[1].tags = {QStringLiteral("Dunk")};
    GridFixture f(clips);
    f.store->setSelectedClipIDs(ids(f, {0, 1}));
    // The signal is emitted as the card's menu would, so the removal goes to both selected clips.
    Q_EMIT f.card(0)->removeTagRequested(QStringLiteral("Dunk"));
    EXPECT_TRUE(f.store->clips().at(0).tags.isEmpty());
    EXPECT_TRUE(f.store->clips().at(1).tags.isEmpty());
    EXPECT_EQ(f.store->undoTitle().value_or(QString()), QStringLiteral("Undo Remove 'Dunk'"));
    // Undo gives both clips their Dunk tag back before the menu part of the test.
    f.store->undo();

    // "Tag" submenu on a card of the selection: toggles on both.
    f.store->setAvailableTags({QStringLiteral("Dunk"), QStringLiteral("Crowd")});
    // The menu has no parent, so the unique_ptr owns and deletes it.
    std::unique_ptr<QMenu> menu(f.card(1)->makeContextMenu(nullptr));
    QMenu *tagMenu = nullptr;
    for (QAction *a : menu->actions()) {
        if (a->menu() && a->text() == QStringLiteral("Tag"))
            tagMenu = a->menu();
    }
    ASSERT_NE(tagMenu, nullptr);
    // Card 1 is in the selection {0, 1}, so Crowd is added to both clips, and clip 2 stays
    // untouched.
    for (QAction *a : tagMenu->actions()) {
        if (a->text() == QStringLiteral("Crowd"))
            a->trigger();
    }
    EXPECT_TRUE(f.store->clips().at(0).tags.contains(QStringLiteral("Crowd")));
    EXPECT_TRUE(f.store->clips().at(1).tags.contains(QStringLiteral("Crowd")));
    EXPECT_FALSE(f.store->clips().at(2).tags.contains(QStringLiteral("Crowd")));
}

TEST(CardEdits, HoverButtonsRemoveAndOpenTheCardsOwnClip)
{
    GridFixture f(fiveClips());
    f.store->setSelectedClipIDs(ids(f, {1, 2}));
    ClipThumbnailView *card = f.card(1);
    // The enter and the move make the card hovered, which is what brings up its expand and remove
    // buttons.
    sendEnter(card, card->posterRect().center());
    sendMove(card, card->posterRect().center());
    ASSERT_TRUE(card->isCardHovered());
    click(card, card->expandButtonRect().center());
    ASSERT_TRUE(f.grid->expandedClip().has_value());
    EXPECT_EQ(f.grid->expandedClip()->id, f.clip(1).id);
    f.grid->closeExpandedClip();

    // The id is kept before the click because, after the removal, index 1 names the next clip in
    // the store.
    const QUuid removed = f.clip(1).id;
    click(card, card->removeButtonRect().center());
    EXPECT_EQ(f.store->clips().size(), 4);
    EXPECT_FALSE(f.store->indexOfClip(removed).has_value());
    EXPECT_TRUE(f.store->indexOfClip(f.clip(1).id).has_value()); // the other selected clip stays
}

TEST(CardEdits, OpeningAnOfflineClipDoesNothing)
{
    QList<Clip> clips = fiveClips();
    clips[2].isMissing = true;
    GridFixture f(clips);
    // The open request is emitted straight from the card, and a clip marked missing opens no
    // player.
    Q_EMIT f.card(2)->openRequested();
    EXPECT_FALSE(f.grid->expandedClip().has_value());
}
