/*
 * Checks, through Qt's accessibility interfaces, what assistive technologies get from the clip
 * grid. Each card is one button with a spoken summary, a description, a selection state and named
 * actions. The grid's viewport lists its cards in screen order, with the keyboard's card focused.
 * Section headers name their stars and counts, the open player is the grid's first child, and the
 * tag picker's chips are toggle buttons. Each test builds a GridFixture from test clips, changes
 * the store or sends keys, then queries the interfaces again, so they must follow the store
 * without being rebuilt by hand.
 */
#include "GridTestSupport.h"

#include "app/widgets/TagPickerView.h"
#include "grid/ClipCardAccessible.h"
#include "grid/SectionHeaderView.h"
#include "library/model/MarkerFlag.h"

#include <QAccessible>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

QAccessibleInterface *accessibleOf(QObject *object)
{
    // Returns null when the object has no accessible interface; tests that depend on the result
    // assert on it before use.
    return QAccessible::queryAccessibleInterface(object);
}

// The names of the children of an accessible element, in order.
QStringList childNames(QAccessibleInterface *parent)
{
    QStringList names;
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface *child = parent->child(i);
        // A missing child is recorded as "<null>" instead of being skipped, so positions in the
        // list stay aligned with child indices.
        names << (child ? child->text(QAccessible::Name) : QStringLiteral("<null>"));
    }
    return names;
}

// Every name in the subtree, depth first.
void collectNames(QAccessibleInterface *node, QStringList &names)
{
    if (!node)
        return;
    // The node's own name is appended before those of its descendants, so the first entry of a
    // subtree's list is always the root's name; the header-order check below relies on this.
    names << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i)
        collectNames(node->child(i), names);
}

} // namespace

TEST(CardAccessibility, EachCardIsOneButtonWithTheSummaryTheHintAndTheSelectedState)
{
    // The summary is traced from this clip: file name, then duration with one decimal (12.5 reads
    // "12.5s"), then 3840 x 2160 read as "4K", and "unrated" because no rating is set.
    Clip a = testClip(QStringLiteral("A001.mov"), 12.5);
    a.width = 3840;
    a.height = 2160;
    // Duration 4 reads "4.0s" and the third argument reads "3 of 5 stars". The size left from
    // testClip reads "1080p", and the tags given as Dunk, Action are spoken in sorted order as
    // "Action, Dunk".
    Clip b = testClip(QStringLiteral("B002.mov"), 4, 3, {QStringLiteral("Dunk"), QStringLiteral("Action")});
    b.markerFlag = MarkerFlag::marker();
    GridFixture f({a, b});
    // Selection is set only through the store, and only b is selected; the cards' accessible
    // states must reflect it.
    f.store->setSelectedClipIDs({f.clip(1).id});

    QAccessibleInterface *first = accessibleOf(f.card(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::Button);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("A001.mov, 12.5s, 4K, unrated"));
    EXPECT_EQ(first->text(QAccessible::Description), QStringLiteral("Selects the clip"));
    EXPECT_FALSE(first->state().selected);
    EXPECT_EQ(first->childCount(), 0); // the poster, stars and chips are not separate elements

    QAccessibleInterface *second = accessibleOf(f.card(1));
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("B002.mov, 4.0s, 1080p, 3 of 5 stars, tagged Action, Dunk, hand marker"));
    EXPECT_TRUE(second->state().selected);
    EXPECT_TRUE(second->state().selectable);

    // The summary follows the store at once.
    f.store->setRating(5, f.clip(0).id);
    // Once the clip is rated, "unrated" is dropped and "5 of 5 stars" takes its place at the end.
    EXPECT_EQ(accessibleOf(f.card(0))->text(QAccessible::Name), QStringLiteral("A001.mov, 12.5s, 4K, 5 of 5 stars"));

    // A clip of no known size has no resolution part.
    QList<Clip> clips = f.store->clips();
    // Width 0 alone is enough to drop the resolution part, though the height is still 2160.
    clips[0].width = 0;
    // The whole list is replaced through setClips, and the card's interface is queried afresh
    // afterwards.
    f.store->setClips(clips);
    EXPECT_EQ(accessibleOf(f.card(0))->text(QAccessible::Name), QStringLiteral("A001.mov, 12.5s, 5 of 5 stars"));

    // While the name is edited, the field is the card's one child.
    f.card(0)->startRename();
    QAccessibleInterface *card = accessibleOf(f.card(0));
    ASSERT_EQ(card->childCount(), 1);
    EXPECT_EQ(card->child(0)->text(QAccessible::Name), QStringLiteral("Clip name"));
    // Cancelling leaves the card without an open editor, so the test ends with the card back in
    // its childless form.
    f.card(0)->cancelRename();
}

TEST(CardAccessibility, TheNamedActionsOpenRateAndRemoveAndRatingFollowsTheSelection)
{
    Clip offline = testClip(QStringLiteral("c.mov"));
    offline.isMissing = true;
    // The third clip is offline, which must not change its list of actions but makes Open do
    // nothing for it.
    GridFixture f({testClip(QStringLiteral("a.mov")), testClip(QStringLiteral("b.mov")), offline});
    const QStringList expected{
        QStringLiteral("Open"),         QStringLiteral("Rate 1 star"),  QStringLiteral("Rate 2 stars"),      QStringLiteral("Rate 3 stars"),
        QStringLiteral("Rate 4 stars"), QStringLiteral("Rate 5 stars"), QStringLiteral("Remove from Triage")};
    for (int i = 0; i < 3; ++i) {
        QAccessibleActionInterface *actions = accessibleOf(f.card(i))->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->actionNames(), expected) << i; // on every card, offline or not
        // The localized name of an action equals its plain name here.
        EXPECT_EQ(actions->localizedActionName(QStringLiteral("Rate 3 stars")), QStringLiteral("Rate 3 stars"));
    }

    // With a and b selected, rating a through its card rates both.
    f.store->setSelectedClipIDs({f.clip(0).id, f.clip(1).id});
    // Rating through a card that is part of the selection applies the rating to every selected
    // clip.
    accessibleOf(f.card(0))->actionInterface()->doAction(QStringLiteral("Rate 4 stars"));
    EXPECT_EQ(f.clip(0).rating, 4);
    EXPECT_EQ(f.clip(1).rating, 4);
    f.store->setSelectedClipIDs({f.clip(1).id});
    // With a no longer selected, rating through a's card changes only a, and b keeps its 4.
    accessibleOf(f.card(0))->actionInterface()->doAction(QStringLiteral("Rate 1 star"));
    EXPECT_EQ(f.clip(0).rating, 1);
    EXPECT_EQ(f.clip(1).rating, 4);

    accessibleOf(f.card(1))->actionInterface()->doAction(QStringLiteral("Open"));
    // Asserted because expandedClip() is dereferenced on the next line.
    ASSERT_TRUE(f.grid->expandedClip().has_value());
    EXPECT_EQ(f.grid->expandedClip()->id, f.clip(1).id);
    // The player is closed first so the offline check below starts with nothing expanded.
    f.grid->closeExpandedClip();
    accessibleOf(f.card(2))->actionInterface()->doAction(QStringLiteral("Open")); // offline: nothing opens
    EXPECT_FALSE(f.grid->expandedClip().has_value());

    // The id is saved before the action, because the clip it names leaves the store.
    const QUuid removed = f.clip(0).id;
    accessibleOf(f.card(0))->actionInterface()->doAction(QStringLiteral("Remove from Triage"));
    EXPECT_FALSE(f.store->indexOfClip(removed).has_value());
    EXPECT_EQ(f.store->clips().size(), 2);
    // Delivers any pending DeferredDelete events before the fixture is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(CardAccessibility, TheGridListsItsLiveCardsInScreenOrderAndTheKeyboardsClipHasTheFocus)
{
    QList<Clip> clips;
    for (int i = 0; i < 6; ++i)
        clips << testClip(QStringLiteral("c%1.mov").arg(i));
    GridFixture f(clips);
    // Three columns over six clips give two rows, so screen order is row by row: c0, c1, c2, then
    // c3, c4, c5.
    f.store->setGridColumns(3);
    // Lets the layout that follows the column change run before the tree is read.
    QCoreApplication::processEvents();
    QAccessibleInterface *grid = accessibleOf(f.grid->viewport());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("Clips"));
    QStringList cards;
    // Only children whose name ends in "unrated" count as cards here. Each card's file name is the
    // text before its first comma.
    for (const QString &name : childNames(grid)) {
        if (name.endsWith(QStringLiteral("unrated")))
            cards << name.section(QLatin1Char(','), 0, 0);
    }
    EXPECT_EQ(cards, (QStringList{QStringLiteral("c0.mov"), QStringLiteral("c1.mov"), QStringLiteral("c2.mov"), QStringLiteral("c3.mov"),
                                  QStringLiteral("c4.mov"), QStringLiteral("c5.mov")}));
    // indexOfChild and child must agree: the child found at the card's index wraps that card
    // widget itself.
    EXPECT_GE(grid->indexOfChild(accessibleOf(f.card(4))), 0);
    EXPECT_EQ(grid->child(grid->indexOfChild(accessibleOf(f.card(4))))->object(), f.card(4));

    // The keyboard moves through the cards; the card it stands on is focused.
    ASSERT_TRUE(f.giveKeys());
    EXPECT_TRUE(accessibleOf(f.card(0))->state().focused);
    pressKey(f.grid.get(), Qt::Key_Right);
    EXPECT_TRUE(accessibleOf(f.card(1))->state().focused);
    EXPECT_FALSE(accessibleOf(f.card(0))->state().focused);
    // The grid's focusChild must report the same card as the per-card focused state.
    EXPECT_EQ(grid->focusChild()->object(), f.card(1));
}

// Section headers show their count and, grouped by rating, their stars; both
// must reach assistive technologies as words.
TEST(CardAccessibility, SectionHeadersReadTheirStarsAndTheirCountOfClips)
{
    // Ratings 3, 3, 1 and 0 make three groups: "3 stars" with "2 clips", "1 star" with "1 clip"
    // (singular), and "Unrated" for d.
    GridFixture f({testClip(QStringLiteral("a.mov"), 1, 3), testClip(QStringLiteral("b.mov"), 1, 3),
                   testClip(QStringLiteral("c.mov"), 1, 1), testClip(QStringLiteral("d.mov"), 1, 0)});
    f.store->setGroupMode(GroupMode::rating);
    // Lets the regrouped layout and its headers be built before the tree is walked.
    QCoreApplication::processEvents();
    QStringList names;
    collectNames(accessibleOf(f.grid->viewport()), names);
    // On failure, prints every collected name so the message shows what the tree held.
    EXPECT_TRUE(names.contains(QStringLiteral("3 stars"))) << names.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("2 clips")));
    EXPECT_TRUE(names.contains(QStringLiteral("1 star")));
    EXPECT_TRUE(names.contains(QStringLiteral("1 clip")));
    EXPECT_TRUE(names.contains(QStringLiteral("Unrated")));

    // The header comes before its cards.
    QAccessibleInterface *grid = accessibleOf(f.grid->viewport());
    // -1 means not found yet; only the first match of each kind is kept.
    int headerIndex = -1;
    int cardIndex = -1;
    for (int i = 0; i < grid->childCount(); ++i) {
        QStringList sub;
        collectNames(grid->child(i), sub);
        if (headerIndex < 0 && sub.contains(QStringLiteral("3 stars")))
            headerIndex = i;
        // sub.first() is the child's own name, and a card's name begins with its file name.
        if (cardIndex < 0 && sub.first().startsWith(QStringLiteral("a.mov")))
            cardIndex = i;
    }
    ASSERT_GE(headerIndex, 0);
    // This also fails when no card was found, since cardIndex then stays -1.
    EXPECT_LT(headerIndex, cardIndex);

    // Grouped by tag, the title reads as it is written.
    f.store->setAvailableTags({QStringLiteral("Dunk")});
    // Only a gets the tag, so the groups are Dunk with one clip and Untagged with the other three.
    f.store->toggleTag(QStringLiteral("Dunk"), {f.clip(0).id});
    f.store->setGroupMode(GroupMode::category);
    QCoreApplication::processEvents();
    names.clear();
    collectNames(accessibleOf(f.grid->viewport()), names);
    EXPECT_TRUE(names.contains(QStringLiteral("Dunk")));
    EXPECT_TRUE(names.contains(QStringLiteral("Untagged")));
    // "3 clips" is the count for Untagged: b, c and d.
    EXPECT_TRUE(names.contains(QStringLiteral("3 clips")));
}

// The open player lies over the grid; a screen reader must reach it (a
// scroll area would list only its viewport and scroll bars).
TEST(CardAccessibility, TheOpenPlayerIsTheGridsFirstElementWithItsNamedControls)
{
    GridFixture f({testClip(QStringLiteral("a.mov")), testClip(QStringLiteral("b.mov"))});
    // The grid widget itself is queried here, not its viewport, so the walk reaches both the
    // player and the viewport named "Clips".
    QAccessibleInterface *grid = accessibleOf(f.grid.get());
    ASSERT_NE(grid, nullptr);
    QStringList before;
    collectNames(grid, before);
    EXPECT_TRUE(before.contains(QStringLiteral("Clips")));
    EXPECT_FALSE(before.contains(QStringLiteral("Player")));
    EXPECT_FALSE(before.contains(QStringLiteral("No clips match your filters"))); // hidden

    f.grid->expandClip(f.clip(0));
    QStringList names;
    // After expandClip the player is the grid's child 0, and every named control must appear
    // somewhere in its subtree.
    collectNames(grid->child(0), names);
    for (const char *name : {"Player", "Show in File Manager", "Close", "Timeline", "Play", "Step back one frame", "Step forward one frame",
                             "Rating", "Rate 1 star", "Rate 5 stars", "Add tag"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
    names.clear();
    // The cards stay reachable while the player is open.
    collectNames(grid, names);
    EXPECT_TRUE(names.contains(QStringLiteral("Clips")));
    f.grid->closeExpandedClip();
    // Delivers pending DeferredDelete events left by closing the player before the fixture goes
    // away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(CardAccessibility, TheCardsTagPickerChipsAreButtonsThatToggleTheirTagThroughTheirAction)
{
    // a already carries Dunk and b carries nothing, so the test can show that toggling affects
    // only the selected clip.
    GridFixture f({testClip(QStringLiteral("a.mov"), 10, 0, {QStringLiteral("Dunk")}), testClip(QStringLiteral("b.mov"))});
    f.store->setAvailableTags({QStringLiteral("Dunk"), QStringLiteral("Crowd")});
    f.store->setSelectedClipIDs({f.clip(0).id});
    // The T key with text "t" opens the tag picker for the selected card; a key that was not
    // handled fails here.
    ASSERT_TRUE(pressKey(f.grid.get(), Qt::Key_T, QStringLiteral("t")));
    QCoreApplication::processEvents();
    TagPickerView *picker = f.card(0)->tagPicker();
    ASSERT_NE(picker, nullptr);
    // Searches the picker's rows by accessible name on every call, so each state read after a
    // toggle is current; returns null when no row matches.
    const auto chip = [picker](const QString &name) -> QAccessibleInterface * {
        for (QWidget *row : picker->rows()) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(row);
            if (a && a->text(QAccessible::Name) == name)
                return a;
        }
        return nullptr;
    };
    ASSERT_NE(chip(QStringLiteral("Dunk")), nullptr);
    ASSERT_NE(chip(QStringLiteral("Crowd")), nullptr);
    EXPECT_EQ(chip(QStringLiteral("Crowd"))->role(), QAccessible::Button);
    EXPECT_TRUE(chip(QStringLiteral("Dunk"))->state().selected);
    EXPECT_FALSE(chip(QStringLiteral("Crowd"))->state().selected);
    ASSERT_NE(chip(QStringLiteral("Crowd"))->actionInterface(), nullptr);
    chip(QStringLiteral("Crowd"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The added tag is appended after the existing one, not sorted in.
    EXPECT_EQ(f.clip(0).tags, (QStringList{QStringLiteral("Dunk"), QStringLiteral("Crowd")}));
    EXPECT_TRUE(f.clip(1).tags.isEmpty());
    // The same picker must still be open after a toggle, so the later lookups test the same rows.
    ASSERT_EQ(f.card(0)->tagPicker(), picker);
    EXPECT_TRUE(chip(QStringLiteral("Crowd"))->state().selected);
    chip(QStringLiteral("Dunk"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.clip(0).tags, QStringList{QStringLiteral("Crowd")});
    EXPECT_FALSE(chip(QStringLiteral("Dunk"))->state().selected);
}
