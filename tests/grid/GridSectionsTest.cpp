/*
 * Checks how clips are split into titled sections by rating, by tag or not at all, and how
 * ClipGridView lays those sections out, keeps cards alive only near the viewport, answers store
 * edits and scrolls. The free function clipSections is tested alone first, then used as the
 * expected answer for what the grid shows and what its GridLayoutModel holds. Grid tests build a
 * GridFixture, change the ClipStore through its setters and read back the layout model, live
 * cards, live headers or scroll position. Where scrolling or deferred work is involved,
 * QCoreApplication::processEvents runs before the checks so card creation and relayout have
 * happened.
 */
#include "GridTestSupport.h"

#include "grid/ClipSection.h"
#include "grid/GridLayoutModel.h"
#include "grid/SectionHeaderView.h"

#include <QLabel>

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// Section titles in section order, so a whole grouping is compared in one assertion.
QStringList titles(const QList<ClipSection> &sections)
{
    QStringList result;
    for (const ClipSection &s : sections)
        result << s.title;
    return result;
}

// Filenames in list order, so one comparison covers both which clips a section holds and their
// order inside it.
QStringList names(const QList<Clip> &clips)
{
    QStringList result;
    for (const Clip &c : clips)
        result << c.filename;
    return result;
}

} // namespace

// Ratings 3, 0, 5 and 3 give exactly three sections: five stars, three stars and Unrated. Ratings
// no clip has (4, 2, 1) get no section.
TEST(GridSections, RatingSectionsRunFromFiveStarsToUnratedWithoutEmptyRatings)
{
    // testClip takes name, duration and rating in that order; every clip here lasts 1 second and
    // only the rating differs.
    const QList<Clip> clips{testClip(QStringLiteral("a"), 1, 3), testClip(QStringLiteral("b"), 1, 0), testClip(QStringLiteral("c"), 1, 5),
                            testClip(QStringLiteral("d"), 1, 3)};
    const QList<ClipSection> sections = clipSections(clips, GroupMode::rating);
    EXPECT_EQ(titles(sections), (QStringList{QStringLiteral("★★★★★"), QStringLiteral("★★★☆☆"), QStringLiteral("Unrated")}));
    // Clips a and d share the three-star section and keep their input order inside it.
    EXPECT_EQ(names(sections.at(1).clips), (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
    // With rating grouping an empty list gives no sections at all, unlike GroupMode::none below.
    EXPECT_TRUE(clipSections({}, GroupMode::rating).isEmpty());
    // starTitleLabel spells a star title as words, singular for one star and plural above. A title
    // that is not stars, such as Unrated, comes back unchanged.
    EXPECT_EQ(starTitleLabel(QStringLiteral("★☆☆☆☆")), QStringLiteral("1 star"));
    EXPECT_EQ(starTitleLabel(QStringLiteral("★★★☆☆")), QStringLiteral("3 stars"));
    EXPECT_EQ(starTitleLabel(QStringLiteral("Unrated")), QStringLiteral("Unrated"));
}

// Tag grouping compares tags case-sensitively, so "Dunk" and "dunk" are separate sections. A clip
// with two tags appears in both.
TEST(GridSections, TagSectionsInCodePointOrderWithUntaggedLastAndClipsInEachOfTheirTags)
{
    const QList<Clip> clips{testClip(QStringLiteral("a"), 1, 0, {QStringLiteral("dunk"), QStringLiteral("Action")}),
                            testClip(QStringLiteral("b")), testClip(QStringLiteral("c"), 1, 0, {QStringLiteral("Dunk")}),
                            testClip(QStringLiteral("d"), 1, 0, {QStringLiteral("Zoom")})};
    const QList<ClipSection> sections = clipSections(clips, GroupMode::category);
    // Upper case before lower case; "Untagged" last although "U" < "Z".
    EXPECT_EQ(titles(sections), (QStringList{QStringLiteral("Action"), QStringLiteral("Dunk"), QStringLiteral("Zoom"),
                                             QStringLiteral("dunk"), QStringLiteral("Untagged")}));
    // Clip a is in Action (index 0) and again in dunk (index 3). Tagless b is the only clip in
    // Untagged (index 4).
    EXPECT_EQ(names(sections.at(0).clips), QStringList{QStringLiteral("a")});
    EXPECT_EQ(names(sections.at(3).clips), QStringList{QStringLiteral("a")});
    EXPECT_EQ(names(sections.at(4).clips), QStringList{QStringLiteral("b")});
}

// GroupMode::none always yields a single "All" section, even for an empty list. clipCountLabel
// switches between "clip" and "clips" on the count.
TEST(GridSections, NoGroupingIsOneAllSectionEvenWhenEmpty)
{
    const QList<ClipSection> sections = clipSections({}, GroupMode::none);
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections.first().title, QStringLiteral("All"));
    EXPECT_EQ(clipCountLabel(1), QStringLiteral("1 clip"));
    EXPECT_EQ(clipCountLabel(12), QStringLiteral("12 clips"));
}

// Group mode and rating changes rebuild the headers right away; none of the checks wait for
// events.
TEST(GridSections, TheGridShowsTitledHeadersWithCountsAndFollowsTheGrouping)
{
    GridFixture f({testClip(QStringLiteral("a"), 1, 5), testClip(QStringLiteral("b"), 1, 0), testClip(QStringLiteral("c"), 1, 5)});
    EXPECT_TRUE(f.grid->layoutModel().headers().isEmpty()); // flat grid: no header
    f.store->setGroupMode(GroupMode::rating);
    // Two clips are rated 5 and one is unrated, so rating grouping gives a five-star header with
    // count 2 and an Unrated header with count 1.
    const auto &headers = f.grid->layoutModel().headers();
    ASSERT_EQ(headers.size(), 2);
    EXPECT_EQ(headers.at(0).title, QStringLiteral("★★★★★"));
    EXPECT_EQ(headers.at(0).count, 2);
    EXPECT_EQ(headers.at(1).title, QStringLiteral("Unrated"));
    EXPECT_EQ(headers.at(1).count, 1);
    // The second section starts below the first one's cards, 40 points on.
    const auto &cells = f.grid->layoutModel().cells();
    ASSERT_EQ(cells.size(), 3);
    // The second header must start at least sectionSpacing below the first row's cells; the minus
    // one in a strict comparison leaves one point of slack.
    EXPECT_GT(headers.at(1).rect.top(), cells.at(0).rect.bottom() + GridLayoutModel::sectionSpacing - 1);
    // Cells follow section order, not store order: the third cell is clip b, which is alone in
    // section 1 (Unrated).
    EXPECT_EQ(cells.at(2).section, 1);
    // Each header is a widget in its place, with its title and count.
    const QList<SectionHeaderView *> live = f.grid->liveHeaders();
    ASSERT_EQ(live.size(), 2);
    for (const SectionHeaderView *view : live) {
        // The order of liveHeaders is not assumed, so each header view is matched to its model
        // header by title.
        const auto &header = view->title() == headers.at(0).title ? headers.at(0) : headers.at(1);
        // Header rects are in content coordinates and widget geometry is relative to the viewport,
        // so the scroll position is subtracted before comparing.
        EXPECT_EQ(view->geometry().top(), static_cast<int>(header.rect.top()) - f.grid->scrollPosition());
        // The badge must show the header's count as a plain number.
        EXPECT_EQ(view->countBadge()->text(), QString::number(header.count));
    }

    // A rating edit moves the clip into its new section at once.
    f.store->setRating(5, f.clip(1).id);
    ASSERT_EQ(f.grid->layoutModel().headers().size(), 1);
    EXPECT_EQ(f.grid->layoutModel().headers().at(0).count, 3);
}

// For every grouping, both the widget's clipSections and the layout model's sections must match
// clipSections run on the store's sorted and filtered list, down to the ids in each section.
TEST(GridSections, TheGridLaysOutTheDivisionOfTheDisplayedListForEveryGrouping)
{
    const QString action = QStringLiteral("Action");
    QList<Clip> clips{testClip(QStringLiteral("e.mov"), 5, 4, {action, QStringLiteral("dunk")}), testClip(QStringLiteral("a.mov"), 9, 0),
                      testClip(QStringLiteral("d.mov"), 2, 2, {QStringLiteral("dunk"), QStringLiteral("dunk")}),
                      testClip(QStringLiteral("c.mov"), 7, 4, {action}), testClip(QStringLiteral("b.mov"), 3, 1, {QStringLiteral("Zoom")})};
    GridFixture f(clips);
    // Sorting by duration fixes the order inside each section; a rating filter of 0 hides nothing
    // here.
    f.store->setSortOrder(SortOrder::duration);
    f.store->setFilterRating(0);

    auto idsOf = [](const QList<Clip> &list) {
        QList<QUuid> ids;
        for (const Clip &c : list)
            ids << c.id;
        return ids;
    };
    // The loop ends in category mode, and the checks after it depend on that.
    for (const GroupMode mode : {GroupMode::none, GroupMode::rating, GroupMode::category}) {
        f.store->setGroupMode(mode);
        const QList<ClipSection> expected = clipSections(f.store->sortedAndFilteredClips(), mode);
        const QList<ClipSection> shown = f.grid->clipSections();
        const auto &laidOut = f.grid->layoutModel().sections();
        ASSERT_EQ(shown.size(), expected.size());
        ASSERT_EQ(laidOut.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(shown.at(i).title, expected.at(i).title);
            EXPECT_EQ(idsOf(shown.at(i).clips), idsOf(expected.at(i).clips));
            EXPECT_EQ(laidOut.at(i).title, expected.at(i).title);
            EXPECT_EQ(laidOut.at(i).clipIDs, idsOf(expected.at(i).clips));
        }
    }

    // By tag, in duration order inside each section; the clip listing "dunk"
    // twice is one card there.
    EXPECT_EQ(titles(f.grid->clipSections()),
              (QStringList{action, QStringLiteral("Zoom"), QStringLiteral("dunk"), QStringLiteral("Untagged")}));
    // Inside Action, c.mov (7 s) comes before e.mov (5 s), so longer clips come first under
    // duration sort.
    EXPECT_EQ(names(f.grid->clipSections().at(0).clips), (QStringList{QStringLiteral("c.mov"), QStringLiteral("e.mov")}));
    // d.mov lists "dunk" twice but is one card in that section, after the longer e.mov.
    EXPECT_EQ(names(f.grid->clipSections().at(2).clips), (QStringList{QStringLiteral("e.mov"), QStringLiteral("d.mov")}));
    // A filter leaves out what it hides, and empty sections go.
    f.store->setFilterRating(4);
    EXPECT_EQ(titles(f.grid->clipSections()), (QStringList{action, QStringLiteral("dunk")}));
    EXPECT_EQ(f.grid->layoutModel().sections().size(), 2);
    f.store->setGroupMode(GroupMode::rating);
    // In rating mode only the four-star section is left.
    EXPECT_EQ(titles(f.grid->clipSections()), QStringList{ratingSectionTitle(4)});
    // The ids are c then e, again in duration order: 7 s before 5 s.
    EXPECT_EQ(f.grid->layoutModel().sections().at(0).clipIDs, (QList<QUuid>{f.clip(3).id, f.clip(0).id}));
}

// The estimate uses width, column count and tile aspect. At 1000 points, five columns and 16:9 it
// is 170.8, a tall 9:16 aspect gives more, and a 30-point-wide grid is clamped to 80.
TEST(GridLayout, EstimatedCellHeightFollowsColumnsAndTheTileAspect)
{
    EXPECT_NEAR(GridLayoutModel::estimatedCellHeight(1000, 5, 16.0 / 9.0), 170.8, 1e-9);
    EXPECT_GT(GridLayoutModel::estimatedCellHeight(1000, 5, 0.5625), 170.8);
    EXPECT_EQ(GridLayoutModel::estimatedCellHeight(30, 5, 16.0 / 9.0), 80); // never below 80

    // Three portrait clips of five make 9:16 cards; two of four do not.
    QList<Clip> clips;
    for (int i = 0; i < 5; ++i) {
        Clip c = testClip(QStringLiteral("p%1").arg(i));
        // The first three clips are turned portrait by swapping width and height.
        if (i < 3)
            std::swap(c.width, c.height);
        clips << c;
    }
    GridFixture f(clips);
    // With three portrait clips out of five, the grid's tiles take the 9:16 aspect.
    EXPECT_DOUBLE_EQ(f.grid->tileAspectRatio(), 0.5625);
    // Dropping the first clip leaves two portrait clips out of four, and the tiles go back to
    // 16:9.
    f.store->setClips(clips.mid(1));
    EXPECT_DOUBLE_EQ(f.grid->tileAspectRatio(), 16.0 / 9.0);
}

// Nine cells in three columns make three rows. cellsInBand returns a half-open [first, last) range
// of cell indices for a vertical band of content coordinates.
TEST(GridLayout, ABandEdgeTouchingCellIsFarAndBandsAreFoundByRow)
{
    GridLayoutModel model;
    QList<QUuid> ids;
    for (int i = 0; i < 9; ++i)
        ids << QUuid::createUuid();
    model.setSections({GridLayoutModel::Section{QStringLiteral("All"), ids}}, false);
    model.setGeometry(1000, 3, 16.0 / 9.0, 24);
    // relayout must run after setSections and setGeometry before cells() holds any rects.
    model.relayout();
    const QRectF second = model.cells().at(3).rect;
    // A band ending exactly at the second row's top does not reach it.
    auto [first, last] = model.cellsInBand(-100, second.top());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3);
    // A band from the second row's bottom to 10 points lower falls in the gap between rows and
    // gives an empty range.
    std::tie(first, last) = model.cellsInBand(second.bottom(), second.bottom() + 10);
    EXPECT_EQ(first, last); // the gap between rows holds no cell
}

// Out of 600 clips, live cards must be exactly the cells that overlap the viewport widened by band
// above and below. Heights measured from cards stay with their cells after the cards are gone.
TEST(GridVirtualization, OnlyCardsNearTheViewportExistAndFarCellsKeepTheirMeasuredHeight)
{
    QList<Clip> clips;
    for (int i = 0; i < 600; ++i)
        clips << testClip(QStringLiteral("clip%1.mov").arg(i, 3, 10, QLatin1Char('0')));
    GridFixture f(clips, {}, QSize(1200, 700));
    ClipGridView &grid = *f.grid;
    const qreal heightAtTop = grid.layoutModel().contentHeight();
    const int viewportHeight = grid.viewport()->height();
    // The band is the viewport height, but never less than 400 points.
    const qreal band = std::max(400, viewportHeight);

    // Checks the current live cards against the band and returns how many exist.
    auto checkLiveCards = [&] {
        const int top = grid.scrollPosition();
        const auto cards = grid.liveCards();
        EXPECT_FALSE(cards.isEmpty());
        for (ClipThumbnailView *card : cards) {
            const QRect r = card->geometry();
            // Widget positions are viewport coordinates.
            EXPECT_GT(r.bottom(), -band - ClipThumbnailView::margin) << top;
            EXPECT_LT(r.top(), viewportHeight + band + ClipThumbnailView::margin) << top;
        }
        // Every cell within the band has its card.
        int inBand = 0;
        for (const auto &cell : grid.layoutModel().cells()) {
            if (cell.rect.bottom() > top - band && cell.rect.top() < top + viewportHeight + band)
                ++inBand;
        }
        // Matching the count of cells in the band with the count of cards means no cell in the
        // band lacks a card.
        EXPECT_EQ(inBand, cards.size());
        return cards.size();
    };
    const qsizetype atTop = checkLiveCards();
    // At the top only the first few rows have cards, far fewer than the 600 clips.
    EXPECT_LT(atTop, 60);

    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    checkLiveCards();
    // Halfway down, the first clip's card has been destroyed.
    EXPECT_EQ(grid.cardFor(f.clip(0).id), nullptr); // the first card is gone
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    checkLiveCards();
    // At the end the last clip's card must exist.
    ASSERT_NE(grid.cardFor(f.clip(599).id), nullptr);

    // Back at the top: the cells that left keep the height they had, so the
    // content height stays what the measured cards made it.
    const qreal measuredHeight = grid.layoutModel().contentHeight();
    grid.verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    // Scrolling back must not change the content height: cells whose cards left keep their
    // measured heights.
    EXPECT_EQ(grid.layoutModel().contentHeight(), measuredHeight);
    const auto key = grid.layoutModel().keyOf(0);
    // The first cell's measured height is kept under its key even after its card was destroyed and
    // rebuilt.
    ASSERT_TRUE(grid.layoutModel().measuredHeight(key).has_value());
    // Measured cards here are never shorter than the estimate, so the total can only have grown.
    EXPECT_GE(measuredHeight, heightAtTop);
}

// layoutCount counts relayouts: a rating edit costs exactly one, and the card then shows the new
// rating.
TEST(GridVirtualization, AStoreEditLaysTheGridOutOnceAndCardsShowTheCurrentClip)
{
    QList<Clip> clips;
    for (int i = 0; i < 30; ++i)
        clips << testClip(QStringLiteral("c%1.mov").arg(i));
    GridFixture f(clips);
    const int before = f.grid->layoutCount();
    f.store->setRating(4, f.clip(2).id);
    EXPECT_EQ(f.grid->layoutCount(), before + 1);
    ASSERT_NE(f.card(2), nullptr);
    EXPECT_EQ(f.card(2)->clip().rating, 4);
    // A selection change reaches the card's inputs without a new layout.
    f.store->setSelectedClipIDs({f.clip(3).id}); // selection: no new layout
    EXPECT_EQ(f.grid->layoutCount(), before + 1);
    EXPECT_TRUE(f.card(3)->inputs().isSelected);
}

// Cards and headers that go are deleted later; by then they must be out of
// the viewport, or their deletion has every card that stays painted again.
TEST(GridVirtualization, CardsThatGoLeaveTheOnesThatStayAsTheyArePainted)
{
    QList<Clip> clips;
    for (int i = 0; i < 90; ++i)
        clips << testClip(QStringLiteral("c%1.mov").arg(i, 2, 10, QLatin1Char('0')), 90 - i, i % 6, {QStringLiteral("T%1").arg(i % 3)});
    GridFixture f(clips, {}, QSize(1000, 600));
    // Counts paint events that reach thumbnail cards through an application-wide event filter. It
    // returns false, so every event still reaches its target.
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *object, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && qobject_cast<ClipThumbnailView *>(object))
                ++paints;
            return false;
        }
    } counter;
    // Both a sort change and a grouping change replace the cards shown.
    for (const auto &change : {std::function<void()>([&] { f.store->setSortOrder(SortOrder::rating); }),
                               std::function<void()>([&] { f.store->setGroupMode(GroupMode::category); })}) {
        change();
        // Letting the new cards paint first keeps their own first paint out of the count.
        QCoreApplication::processEvents(); // the new cards are painted
        counter.paints = 0;
        qApp->installEventFilter(&counter);
        // Deleting the scheduled cards now and then handling events brings out any repaint their
        // removal would cause; zero paints means they were already off the viewport.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&counter);
        EXPECT_EQ(counter.paints, 0);
    }
}

// A rating filter of 5 hides both clips (rated 2 and 3), so the empty-filter message appears.
TEST(GridEmptyState, FiltersHidingEveryClipShowTheMessageUntilShowAllClips)
{
    GridFixture f({testClip(QStringLiteral("a"), 1, 2), testClip(QStringLiteral("b"), 1, 3)});
    EXPECT_FALSE(f.grid->emptyFilterMessage()->isVisible());
    f.store->setFilterRating(5);
    ASSERT_TRUE(f.grid->emptyFilterMessage()->isVisible());
    const auto labels = f.grid->emptyFilterMessage()->findChildren<QLabel *>();
    QStringList texts;
    for (QLabel *l : labels)
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("No clips match your filters")));
    // The message counts every imported clip in the store (2), not the clips shown.
    EXPECT_TRUE(texts.contains(QStringLiteral("Your 2 imported clips are still in this session.")));
    auto *button = f.grid->emptyFilterMessage()->findChild<QPushButton *>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Show All Clips"));
    // The button sets the filter back to 0, which hides the message again.
    button->click();
    EXPECT_EQ(f.store->filterRating(), 0);
    EXPECT_FALSE(f.grid->emptyFilterMessage()->isVisible());
}

// From the middle of 120 clips, a sort change keeps the scroll position, a filter change jumps to
// the top synchronously, and a grouping change scrolls there animated.
TEST(GridScrolling, GroupingAndFiltersScrollToTheTopButSortingDoesNot)
{
    QList<Clip> clips;
    for (int i = 0; i < 120; ++i)
        clips << testClip(QStringLiteral("c%1.mov").arg(i, 3, 10, QLatin1Char('0')), i, i % 3);
    GridFixture f(clips, {}, QSize(1000, 600));
    QScrollBar *bar = f.grid->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    f.store->setSortOrder(SortOrder::duration);
    EXPECT_GT(f.grid->scrollPosition(), 0);
    f.store->setFilterRating(2);
    EXPECT_EQ(f.grid->scrollPosition(), 0); // at once
    // Clearing the filter restores enough content to scroll to the middle again.
    f.store->setFilterRating(0);
    bar->setValue(bar->maximum() / 2);
    f.store->setGroupMode(GroupMode::rating);
    // The grouping scroll is animated, so the test waits for it, up to 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.grid->scrollPosition() == 0; }, 30000)); // animated
}

// handleMagnifyEnded takes the pinch scale and moves the column count by at most one step, clamped
// to the range 1 to 5.
TEST(GridScrolling, PinchingChangesTheColumnsByOneWithinOneToFive)
{
    GridFixture f({testClip(QStringLiteral("a"))});
    f.store->setGridColumns(3);
    f.grid->handleMagnifyEnded(1.2);
    // A pinch of 1.2 followed by 0.8 ends at the starting three columns.
    f.grid->handleMagnifyEnded(0.8);
    EXPECT_EQ(f.store->gridColumns(), 3);
    // A scale of 3.0 takes away only one column, from 3 to 2.
    f.grid->handleMagnifyEnded(3.0);
    EXPECT_EQ(f.store->gridColumns(), 2);
    f.store->setGridColumns(1);
    // Zooming in at one column stays at 1, and zooming out at five columns stays at 5.
    f.grid->handleMagnifyEnded(1.5);
    EXPECT_EQ(f.store->gridColumns(), 1);
    f.store->setGridColumns(5);
    f.grid->handleMagnifyEnded(0.1);
    EXPECT_EQ(f.store->gridColumns(), 5);
    f.store->setGridColumns(4);
    // A scale of 0.5 at four columns adds one column, giving 5.
    f.grid->handleMagnifyEnded(0.5);
    EXPECT_EQ(f.store->gridColumns(), 5);
    // After the change, cell width matches the model's new column width.
    EXPECT_EQ(f.grid->layoutModel().cells().first().rect.width(), f.grid->layoutModel().columnWidth());
}

// The grid takes each setClipToOpen request: an online clip opens in the expanded view and the
// request is cleared. An offline (isMissing) clip does not open, but its request is cleared all
// the same.
TEST(GridScrolling, AClipAskedForByTheWindowOpensUnlessItIsOfflineAndEveryRequestEnds)
{
    Clip offline = testClip(QStringLiteral("gone.mov"));
    offline.isMissing = true;
    GridFixture f({testClip(QStringLiteral("a.mov")), offline});
    f.store->setClipToOpen(f.clip(0));
    ASSERT_TRUE(f.grid->expandedClip().has_value());
    EXPECT_EQ(f.grid->expandedClip()->id, f.clip(0).id);
    EXPECT_FALSE(f.store->clipToOpen().has_value());
    // Closing first ensures the next check sees only the offline request's effect.
    f.grid->closeExpandedClip();
    f.store->setClipToOpen(f.clip(1));
    EXPECT_FALSE(f.grid->expandedClip().has_value());
    EXPECT_FALSE(f.store->clipToOpen().has_value()); // the request is cleared anyway
    // A request for a clip that is not in the store ends too: left standing,
    // it would swallow a later request for the same clip (the store notifies
    // only when the requested clip changes).
    const Clip stranger = testClip(QStringLiteral("stranger.mov"));
    f.store->setClipToOpen(stranger);
    EXPECT_FALSE(f.store->clipToOpen().has_value());
    EXPECT_FALSE(f.grid->expandedClip().has_value());
    // Once the clip is in the store, the same request opens it.
    f.store->appendClips({stranger});
    f.store->setClipToOpen(stranger);
    ASSERT_TRUE(f.grid->expandedClip().has_value());
    EXPECT_EQ(f.grid->expandedClip()->id, stranger.id);
}

// An import's batches whose names sort before the cards shown leave the card
// the user works on in its row on the screen (its column follows the flow):
// the selected one in view, else the one under the pointer.
TEST(GridScrolling, CardsArrivingAboveLeaveTheCardTheUserWorksOnInItsPlace)
{
    // 6000 clips named "m..." are loaded; batches named "a..." sort before them, so each batch
    // inserts 500 cards above the ones on screen.
    QList<Clip> clips;
    for (int i = 0; i < 6000; ++i)
        clips << testClip(QStringLiteral("m%1.mov").arg(i, 5, 10, QLatin1Char('0')));
    GridFixture f(clips, {}, QSize(900, 600));
    const QUuid selected = f.clip(3000).id;
    f.store->setSelectedClipIDs({selected});
    f.grid->scrollToClip(selected);
    QCoreApplication::processEvents();
    ASSERT_NE(f.card(selected), nullptr);
    // The selected card's viewport y after scrolling to it; every batch must leave it there.
    const int place = f.card(selected)->geometry().top();
    int added = 0;
    const auto addBatch = [&] {
        QList<Clip> batch;
        // added keeps growing across batches, so names never repeat.
        for (int i = 0; i < 500; ++i, ++added)
            batch << testClip(QStringLiteral("a%1.mov").arg(added, 5, 10, QLatin1Char('0')));
        f.store->appendClips(batch);
        QCoreApplication::processEvents();
    };
    for (int batch = 0; batch < 4; ++batch) {
        addBatch();
        ASSERT_NE(f.card(selected), nullptr);
        EXPECT_EQ(f.card(selected)->geometry().top(), place) << batch;
    }
    // Nothing selected: the card under the pointer stays under it.
    f.store->setSelectedClipIDs({});
    ClipThumbnailView *pointed = f.card(f.clip(2996).id); // a row above the selected card
    ASSERT_NE(pointed, nullptr);
    ASSERT_TRUE(f.grid->viewport()->rect().contains(pointed->geometry().center()));
    // An enter event on the poster makes this card the one under the pointer, now that nothing is
    // selected.
    sendEnter(pointed, pointed->posterRect().center());
    const int pointedPlace = pointed->geometry().top();
    addBatch();
    ASSERT_NE(f.card(pointed->clip().id), nullptr);
    EXPECT_EQ(f.card(pointed->clip().id)->geometry().top(), pointedPlace);
}
