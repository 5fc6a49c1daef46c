/*
 * Drives the window's sidebar the way a user or a screen reader would, with clicks, keys and
 * accessibility actions, and checks both the store's state and what the grid then shows. It also
 * checks the reverse direction: a change made directly on the store or the view moves the matching
 * sidebar control. Each test builds its own TestWindow and clips with the helpers from
 * WindowTestSupport.h. Widgets are found by object name through child<>(), so renaming one in the
 * sidebar breaks these lookups.
 */
#include "WindowTestSupport.h"

#include "app/TagColor.h"
#include "app/widgets/SegmentedControl.h"
#include "app/widgets/SymbolView.h"
#include "app/widgets/ToggleSwitch.h"
#include "grid/ClipGridView.h"
#include "library/model/MarkerFlag.h"
#include "window/FilterRow.h"
#include "window/FilterSectionView.h"
#include "window/GradientButton.h"
#include "window/GridAreaView.h"
#include "window/GridSizeSlider.h"
#include "window/SidebarSection.h"
#include "window/SidebarView.h"
#include "window/SortGroupSectionView.h"
#include "window/ToolRow.h"
#include "window/ToolsPanelView.h"
#include "window/SwitchRow.h"
#include "window/ViewSectionView.h"
#include "support/Children.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The grid's visible clips in display order, so filter and sort checks test what the user sees
// rather than only the store's state.
QStringList shownNames(TestWindow &w)
{
    return names(w.view->gridArea()->grid()->orderedVisibleClips());
}

// Row titles in the order the rows are given, so a whole list of rows can be compared to expected
// text in one assertion.
QStringList titles(const QList<FilterRow *> &rows)
{
    QStringList result;
    for (const FilterRow *row : rows)
        result.append(row->title());
    return result;
}

} // namespace

TEST(Sidebar, SectionsComeInOrderUnderUpperCaseHeadersWithTheOrganizeButtonAtTheBottom)
{
    TestWindow w;
    w.store.setClips({makeClip(QStringLiteral("/f/a.mov"))});
    SidebarView *sidebar = w.view->sidebarView();
    QStringList headers;
    for (SidebarSection *section : sidebar->sections())
        headers.append(section->header()->text());
    // Compared in order, as displayed text, which is upper case.
    EXPECT_EQ(headers,
              (QStringList{QStringLiteral("FILTER"), QStringLiteral("SORT & GROUP"), QStringLiteral("VIEW"), QStringLiteral("TOOLS")}));
    // Only the first section's header is checked for its 11-pixel font.
    EXPECT_EQ(sidebar->sections().first()->header()->font().pixelSize(), 11);

    // Nothing shortlisted: no panel, but the organize button.
    EXPECT_FALSE(child<QWidget>(sidebar, "shortlistFrame")->isVisible());
    EXPECT_TRUE(child<GradientButton>(sidebar, "organizeButton")->isVisible());
    EXPECT_EQ(child<GradientButton>(sidebar, "organizeButton")->text(), QStringLiteral("Organize Clips\u2026"));
    // The click helper first asserts that the button is visible and enabled, so this also proves
    // the button can be used.
    click(child<GradientButton>(sidebar, "organizeButton"));
    EXPECT_TRUE(w.view->showCommit());
}

TEST(Sidebar, RatingFiltersToggleTheGridAndShowAllClipsClearsEveryFilter)
{
    TestWindow w;
    // Ratings 4, 2, 0 and 4; only b.mov carries the Dunk tag, which the "Show All Clips" step
    // below relies on.
    w.store.setClips({taggedClip(QStringLiteral("a.mov"), 4, {}), taggedClip(QStringLiteral("b.mov"), 2, {QStringLiteral("Dunk")}),
                      taggedClip(QStringLiteral("c.mov"), 0, {}), taggedClip(QStringLiteral("d.mov"), 4, {})});
    FilterSectionView *filters = w.view->sidebarView()->filterSection();
    // Rows run All, then 5 down to 1, so index 2 is four stars, index 4 is two stars and index 5
    // is one star.
    const QList<FilterRow *> rows = filters->ratingRows();
    EXPECT_EQ(titles(rows), (QStringList{QStringLiteral("All"), QStringLiteral("5 \u2605\u2605\u2605\u2605\u2605"),
                                         QStringLiteral("4 \u2605\u2605\u2605\u2605"), QStringLiteral("3 \u2605\u2605\u2605"),
                                         QStringLiteral("2 \u2605\u2605"), QStringLiteral("1 \u2605")}));
    // The spoken name spells out the stars, with the singular for one.
    EXPECT_EQ(rows[5]->accessibleName(), QStringLiteral("1 star"));
    EXPECT_EQ(rows[4]->accessibleName(), QStringLiteral("2 stars"));
    // The button stays hidden while no filter is on.
    EXPECT_FALSE(child<QPushButton>(filters, "showAllClipsButton")->isVisible());
    EXPECT_TRUE(rows[0]->isActive());
    EXPECT_EQ(shownNames(w).size(), 4);

    click(rows[2]); // 4 stars
    EXPECT_EQ(w.store.filterRating(), 4);
    EXPECT_TRUE(rows[2]->isActive());
    EXPECT_TRUE(rows[2]->isChecked());
    EXPECT_FALSE(rows[0]->isActive());
    // With the four-star filter, only the two clips rated 4 pass.
    EXPECT_EQ(shownNames(w), (QStringList{QStringLiteral("a.mov"), QStringLiteral("d.mov")}));
    EXPECT_TRUE(child<QPushButton>(filters, "showAllClipsButton")->isVisible());

    // The active rating again shows all ratings; another switches directly.
    click(rows[2]);
    EXPECT_EQ(w.store.filterRating(), 0);
    EXPECT_TRUE(rows[0]->isActive());
    // Picks four stars again, so the next click switches from one rating to another rather than
    // from All.
    click(rows[2]);
    click(rows[4]); // 2 stars
    EXPECT_EQ(w.store.filterRating(), 2);
    // a.mov and d.mov (rated 4) are left out, so the filter matches a rating of exactly 2, not 2
    // or more.
    EXPECT_EQ(shownNames(w), QStringList{QStringLiteral("b.mov")});

    // Every filter on, then "Show All Clips".
    w.store.setFilterTag(QStringLiteral("Dunk"));
    w.store.setHideUntouched(true);
    // Rating 2, the Dunk tag and hide-untouched are all on here, so one click must clear all
    // three.
    click(child<QPushButton>(filters, "showAllClipsButton"));
    EXPECT_FALSE(w.store.hasActiveFilters());
    EXPECT_EQ(w.store.filterRating(), 0);
    EXPECT_FALSE(w.store.filterTag().has_value());
    EXPECT_FALSE(w.store.hideUntouched());
    EXPECT_FALSE(child<QPushButton>(filters, "showAllClipsButton")->isVisible());
    // The switch follows the store's cleared state without being clicked.
    EXPECT_FALSE(child<SwitchRow>(filters, "hideUntouchedRow")->isOn());
    EXPECT_EQ(shownNames(w).size(), 4);
}

TEST(Sidebar, TagFiltersFollowTheTagsThatClipsCarry)
{
    TestWindow w;
    const QList<Clip> clips{taggedClip(QStringLiteral("a.mov"), 0, {}), taggedClip(QStringLiteral("b.mov"), 0, {}),
                            taggedClip(QStringLiteral("c.mov"), 0, {})};
    w.store.setClips(clips);
    FilterSectionView *filters = w.view->sidebarView()->filterSection();
    EXPECT_FALSE(child<QWidget>(filters, "tagFilters")->isVisible());

    // Adds Dunk to the first and third clips.
    w.store.toggleTag(QStringLiteral("Dunk"), {clips[0].id, clips[2].id});
    ASSERT_TRUE(child<QWidget>(filters, "tagFilters")->isVisible());
    ASSERT_EQ(titles(filters->tagRows()), (QStringList{QStringLiteral("All"), QStringLiteral("Dunk")}));
    // The All row has no colour dot; a tag row's dot is the tag's own colour from tagColor.
    EXPECT_FALSE(filters->tagRows()[0]->dotColor().has_value());
    EXPECT_EQ(filters->tagRows()[1]->dotColor(), tagColor(QStringLiteral("Dunk")));
    EXPECT_TRUE(filters->tagRows()[0]->isActive());

    w.store.toggleTag(QStringLiteral("Crowd"), {clips[1].id});
    // Looks the row up by title on each call instead of holding a pointer across tag changes, and
    // gives null when no row has that title.
    const auto row = [&](const QString &tag) -> FilterRow * {
        for (FilterRow *r : filters->tagRows()) {
            if (r->title() == tag)
                return r;
        }
        return nullptr;
    };
    click(row(QStringLiteral("Dunk")));
    EXPECT_EQ(w.store.filterTag(), QStringLiteral("Dunk"));
    EXPECT_EQ(shownNames(w), (QStringList{QStringLiteral("a.mov"), QStringLiteral("c.mov")}));
    EXPECT_TRUE(row(QStringLiteral("Dunk"))->isActive());
    // Clicking another tag switches the filter straight to it.
    click(row(QStringLiteral("Crowd")));
    EXPECT_EQ(w.store.filterTag(), QStringLiteral("Crowd"));
    // Clicking the active tag clears the tag filter.
    click(row(QStringLiteral("Crowd")));
    EXPECT_FALSE(w.store.filterTag().has_value());
    // Picks Crowd again, so the tag is the active filter when its last clip loses it below.
    click(row(QStringLiteral("Crowd")));

    // The last clip loses the tag: the store drops the filter, the row goes,
    // and with no tags left the block goes too.
    w.store.toggleTag(QStringLiteral("Crowd"), {clips[1].id});
    EXPECT_FALSE(w.store.filterTag().has_value());
    EXPECT_EQ(row(QStringLiteral("Crowd")), nullptr);
    // Removes Dunk from both of its clips, leaving no tag in use.
    w.store.toggleTag(QStringLiteral("Dunk"), {clips[0].id, clips[2].id});
    EXPECT_FALSE(child<QWidget>(filters, "tagFilters")->isVisible());
}

// A tag's filter row made during the session comes in the Tab order where
// it stands among the other tag rows, not after the grid.
TEST(Sidebar, TagFilterRowsMadeDuringTheSessionTakeTheirPlaceInTheTabOrder)
{
    TestWindow w;
    QList<Clip> clips{taggedClip(QStringLiteral("a.mov"), 0, {QStringLiteral("Dunk")}), taggedClip(QStringLiteral("b.mov"), 0, {})};
    // The marker flag makes the Hand Markers row show, so Tab has somewhere to go after the last
    // tag row.
    clips[0].markerFlag = MarkerFlag::marker();
    w.store.setClips(clips);
    // Tab keys are sent through the window handle, so the window must be active for them to move
    // focus.
    w.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.view.get()));
    // The grid takes the keys when it first shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.area().grid() && w.area().grid()->hasFocus(); }));
    // Both tags are added after the window is shown, so their rows are made during the session.
    w.store.toggleTag(QStringLiteral("Crowd"), {clips[1].id});
    w.store.toggleTag(QStringLiteral("Zoom"), {clips[1].id});
    FilterSectionView *filters = w.view->sidebarView()->filterSection();
    const QList<FilterRow *> rows = filters->tagRows();
    // The rows follow the store's used-tag order after All.
    ASSERT_EQ(titles(rows), QStringList{QStringLiteral("All")} + w.store.usedTags());
    // All, Dunk, Crowd and Zoom.
    ASSERT_EQ(rows.size(), 4);

    // Starts on the All row; the four Tabs then visit Dunk, Crowd, Zoom and Hand Markers, giving
    // five entries in reached.
    rows.first()->setFocus(Qt::TabFocusReason);
    QList<QWidget *> reached{QApplication::focusWidget()};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QTest::keyClick(w.view->windowHandle(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    // The tag rows in their order, then "Hand Markers" below them; and back.
    QList<QWidget *> expected(rows.cbegin(), rows.cend());
    expected << child<QWidget>(filters, "handMarkerFilter");
    EXPECT_EQ(reached, expected);
    // Shift+Tab from Hand Markers walks back through the rows, from index 3 down to 0; the index
    // is streamed into any failure message.
    for (qsizetype i = expected.size() - 2; i >= 0; --i) {
        QTest::keyClick(w.view->windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), expected.at(i)) << i;
    }
}

TEST(Sidebar, HandMarkerRowShowsOnlyForMarkerFlags)
{
    TestWindow w;
    QList<Clip> clips{taggedClip(QStringLiteral("a.mov"), 0, {}), taggedClip(QStringLiteral("b.mov"), 0, {})};
    // A special flag (here 2) does not make the Hand Markers row show.
    clips[0].markerFlag = MarkerFlag::special(2);
    w.store.setClips(clips);
    FilterRow *row = child<FilterRow>(w.view->sidebarView()->filterSection(), "handMarkerFilter");
    EXPECT_FALSE(row->isVisible());

    // b.mov gets a plain marker flag, which makes the row show.
    clips[1].markerFlag = MarkerFlag::marker();
    w.store.setClips(clips);
    ASSERT_TRUE(row->isVisible());
    EXPECT_EQ(row->title(), QStringLiteral("Hand Markers"));
    // The row's dot is a fixed grey rather than a tag colour.
    EXPECT_EQ(row->dotColor(), QColor(142, 142, 147));
    click(row);
    EXPECT_TRUE(w.store.filterHandMarkers());
    EXPECT_TRUE(row->isActive());
    // Only the clip with a plain marker flag passes the filter.
    EXPECT_EQ(shownNames(w), QStringList{QStringLiteral("b.mov")});

    // With no plain marker left, the store drops the filter and the row hides again.
    clips[1].markerFlag.reset();
    w.store.setClips(clips);
    EXPECT_FALSE(w.store.filterHandMarkers());
    EXPECT_FALSE(row->isVisible());
}

TEST(Sidebar, HideUntouchedSwitchHidesUntouchedClipsAndChangesItsEye)
{
    TestWindow w;
    // A renamed clip counts as touched though unrated; a.mov is unrated and keeps its name, so it
    // counts as untouched.
    Clip renamed = taggedClip(QStringLiteral("c.mov"), 0, {});
    renamed.filename = QStringLiteral("Goal.mov");
    w.store.setClips({taggedClip(QStringLiteral("a.mov"), 0, {}), taggedClip(QStringLiteral("b.mov"), 1, {}), renamed});
    SwitchRow *row = child<SwitchRow>(w.view->sidebarView()->filterSection(), "hideUntouchedRow");
    EXPECT_EQ(row->toggle()->accessibleName(), QStringLiteral("Hide untouched"));
    // The off state shows the other symbol.
    EXPECT_FALSE(row->showsOnSymbol());
    click(row->toggle());
    EXPECT_TRUE(w.store.hideUntouched());
    EXPECT_TRUE(row->showsOnSymbol());
    // b.mov stays because it has a rating; Goal.mov stays because it was renamed.
    EXPECT_EQ(shownNames(w), (QStringList{QStringLiteral("b.mov"), QStringLiteral("Goal.mov")}));
    // Changed elsewhere: the switch follows.
    w.store.setHideUntouched(false);
    EXPECT_FALSE(row->isOn());
    EXPECT_FALSE(row->showsOnSymbol());
}

TEST(Sidebar, SortAndGroupPickersSetTheStoreAndFollowIt)
{
    TestWindow w;
    // Durations 5, 50 and 20 seconds, ratings 1, 3 and 5.
    w.store.setClips({taggedClip(QStringLiteral("C2.mov"), 1, {}, 5), taggedClip(QStringLiteral("C10.mov"), 3, {}, 50),
                      taggedClip(QStringLiteral("C1.mov"), 5, {}, 20)});
    SortGroupSectionView *section = w.view->sidebarView()->sortGroupSection();
    SegmentedControl *sort = section->sortPicker();
    ASSERT_EQ(sort->count(), 3);
    EXPECT_EQ(sort->segment(0)->text(), QStringLiteral("Name"));
    EXPECT_EQ(sort->segment(1)->text(), QStringLiteral("Duration"));
    EXPECT_EQ(sort->segment(2)->text(), QStringLiteral("Rating"));
    // The segments sit left to right in the order Name, Duration, Rating.
    EXPECT_LT(sort->segment(0)->x(), sort->segment(1)->x());
    EXPECT_EQ(sort->accessibleName(), QStringLiteral("Sort by"));
    EXPECT_TRUE(sort->segment(0)->isChecked());
    // By name, C2 comes before C10, so numbers in names are compared by value, not character by
    // character.
    EXPECT_EQ(shownNames(w), (QStringList{QStringLiteral("C1.mov"), QStringLiteral("C2.mov"), QStringLiteral("C10.mov")}));

    click(sort->segment(1));
    EXPECT_EQ(w.store.sortOrder(), SortOrder::duration);
    // Longest first: 50, 20, then 5 seconds.
    EXPECT_EQ(shownNames(w), (QStringList{QStringLiteral("C10.mov"), QStringLiteral("C1.mov"), QStringLiteral("C2.mov")}));
    EXPECT_TRUE(sort->segment(1)->isChecked());
    EXPECT_FALSE(sort->segment(0)->isChecked());
    // Set on the store, not through the picker; the picker follows.
    w.store.setSortOrder(SortOrder::rating);
    EXPECT_EQ(sort->currentIndex(), 2);

    QComboBox *group = section->groupPicker();
    EXPECT_EQ(group->accessibleName(), QStringLiteral("Group by"));
    ASSERT_EQ(group->count(), 3);
    EXPECT_EQ(group->itemText(0), QStringLiteral("No Grouping"));
    EXPECT_EQ(group->itemText(1), QStringLiteral("By Rating"));
    EXPECT_EQ(group->itemText(2), QStringLiteral("By Tag"));
    group->setFocus();
    // Down from No Grouping selects By Rating.
    QTest::keyClick(group, Qt::Key_Down);
    EXPECT_EQ(w.store.groupMode(), GroupMode::rating);
    // The three clips have three different ratings, so rating groups give three sections.
    EXPECT_EQ(w.view->gridArea()->grid()->clipSections().size(), 3);
    // GroupMode::category is the mode shown as "By Tag".
    w.store.setGroupMode(GroupMode::category);
    EXPECT_EQ(group->currentText(), QStringLiteral("By Tag"));
}

TEST(Sidebar, GridSizeSliderRunsAgainstTheColumnCount)
{
    // Slider value v gives 6 − v columns, so a larger value means fewer, bigger cards.
    EXPECT_EQ(GridSizeSlider::columnsFor(1), 5);
    EXPECT_EQ(GridSizeSlider::columnsFor(2), 4);
    EXPECT_EQ(GridSizeSlider::columnsFor(3), 3);
    EXPECT_EQ(GridSizeSlider::columnsFor(4), 2);
    EXPECT_EQ(GridSizeSlider::columnsFor(5), 1);
    // 2.9 maps like 2, so the fraction is dropped before mapping.
    EXPECT_EQ(GridSizeSlider::columnsFor(2.9), 4);
    // Values outside 1 to 5 are clamped: 0 gives 5 columns and 9 gives 1.
    EXPECT_EQ(GridSizeSlider::columnsFor(0), 5);
    EXPECT_EQ(GridSizeSlider::columnsFor(9), 1);
    // NaN falls back to the middle, 3 columns.
    EXPECT_EQ(GridSizeSlider::columnsFor(std::nan("")), 3);

    TestWindow w;
    w.store.setClips({makeClip(QStringLiteral("/f/a.mov"))});
    GridSizeSlider *slider = w.view->sidebarView()->viewSection()->gridSizeSlider();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Grid size"));
    // The default of 3 columns sits at slider value 3.
    EXPECT_EQ(slider->value(), 3);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("3 columns"));

    slider->setFocus();
    // Home goes to slider value 1, which is 5 columns.
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(w.store.gridColumns(), 5);
    // End goes to value 5, which is 1 column; the spoken value then uses the singular.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(w.store.gridColumns(), 1);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("1 column"));
    // Left steps the value from 5 to 4, which is 2 columns.
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(w.store.gridColumns(), 2);

    // A pinch in the grid moves the slider.
    w.store.setGridColumns(4);
    // Four columns are slider value 2.
    EXPECT_EQ(slider->value(), 2);
}

TEST(Sidebar, ScrubAudioSwitchesTheWindowsAudioAndItsSpeaker)
{
    TestWindow w;
    w.store.setClips({makeClip(QStringLiteral("/f/a.mov"))});
    SwitchRow *row = child<SwitchRow>(w.view->sidebarView()->viewSection(), "scrubAudioRow");
    EXPECT_EQ(row->toggle()->accessibleName(), QStringLiteral("Scrub audio"));
    EXPECT_FALSE(row->isOn());
    EXPECT_FALSE(row->showsOnSymbol());
    // While off, the speaker symbol uses the palette's placeholder text colour.
    EXPECT_EQ(row->symbol()->color(), row->palette().color(QPalette::PlaceholderText));
    click(row->toggle());
    // Turning the switch on enables audio on both the view and its grid.
    EXPECT_TRUE(w.view->audioEnabled());
    EXPECT_TRUE(w.view->gridArea()->grid()->audioEnabled());
    EXPECT_TRUE(row->showsOnSymbol());
    // While on, the symbol takes the accent colour from the settings.
    EXPECT_EQ(row->symbol()->color(), w.settings.accentColor());
    // Turning audio off on the view moves the switch back.
    w.view->setAudioEnabled(false);
    EXPECT_FALSE(row->isOn());
}

TEST(Sidebar, AssistiveTechnologyTogglingAFilterOrSegmentActsLikeAClick)
{
    TestWindow w;
    w.store.setClips({taggedClip(QStringLiteral("a.mov"), 4, {}), taggedClip(QStringLiteral("b.mov"), 2, {})});
    // Index 2 is the four-star row.
    FilterRow *fourStars = w.view->sidebarView()->filterSection()->ratingRows()[2];
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(fourStars);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->actionInterface(), nullptr);
    // A checkable button offers "toggle" to a screen reader, which toggles
    // it instead of clicking it.
    ASSERT_TRUE(row->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // The screen reader's toggle has the same effect as a click: it sets the filter and updates
    // the grid.
    row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(w.store.filterRating(), 4);
    EXPECT_TRUE(fourStars->isActive());
    EXPECT_EQ(shownNames(w), QStringList{QStringLiteral("a.mov")});
    // Toggling the active rating again returns to All, as a second click does.
    row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(w.store.filterRating(), 0);
    EXPECT_FALSE(fourStars->isActive());

    SegmentedControl *sort = w.view->sidebarView()->sortGroupSection()->sortPicker();
    // Segment 2 is Rating.
    QAccessibleInterface *rating = QAccessible::queryAccessibleInterface(sort->segment(2));
    rating->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(w.store.sortOrder(), SortOrder::rating);
    EXPECT_TRUE(sort->segment(2)->isChecked());
    EXPECT_FALSE(sort->segment(0)->isChecked());
    // Toggling the chosen segment keeps it chosen.
    rating->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(sort->segment(2)->isChecked());
    EXPECT_EQ(w.store.sortOrder(), SortOrder::rating);
}

namespace {

// Whether `control` lies wholly inside what the sidebar's scroll area shows.
bool whollyShown(QScrollArea *scroll, QWidget *control)
{
    // Maps the control's top-left corner into viewport coordinates and takes its full size, so a
    // control that is only partly visible counts as not shown.
    const QRect inViewport(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
    return scroll->viewport()->rect().contains(inViewport);
}

} // namespace

// At the default window size (the menu bar takes its share of the 800
// points) with a shortlist in several folders, every tool is on screen or
// visibly reachable: a scroll bar shows that the column goes on, and
// scrolling brings each tool wholly into view.
TEST(Sidebar, AtTheDefaultSizeEveryToolIsShownOrVisiblyReachable)
{
    TestWindow w;
    // 775 points high, close to the default 800 less the menu bar.
    w.view->resize(1200, 775);
    QList<Clip> clips;
    // Twelve clips, rated 1 to 5 in turn and spread over six tags, so every clip is shortlisted
    // and the tag block has six rows.
    for (int i = 0; i < 12; ++i)
        clips.append(taggedClip(QStringLiteral("clip%1.mov").arg(i), 1 + i % 5, {QStringLiteral("Tag%1").arg(i % 6)}));
    // Adds the Hand Markers row, which lengthens the column further.
    clips[0].markerFlag = MarkerFlag::marker();
    w.store.setClips(clips);
    // Lets the layout settle before any position is measured.
    QCoreApplication::processEvents();
    SidebarView *sidebar = w.view->sidebarView();
    ASSERT_TRUE(child<QWidget>(sidebar, "shortlistFrame")->isVisible());
    auto *scroll = sidebar->findChild<QScrollArea *>(QStringLiteral("sidebarScroll"));
    ASSERT_NE(scroll, nullptr);
    ToolsPanelView *tools = sidebar->toolsPanel();
    const QList<QWidget *> controls{sidebar->viewSection()->gridSizeSlider(), child<SwitchRow>(sidebar->viewSection(), "scrubAudioRow"),
                                    child<ToolRow>(tools, "audioTriageTool"), child<ToolRow>(tools, "detectMarkersTool"),
                                    child<ToolRow>(tools, "removeMarkersTool")};
    for (QWidget *control : controls) {
        // isVisibleTo checks that no widget between the control and the sidebar hides it; being
        // scrolled out of view does not count against it.
        ASSERT_TRUE(control->isVisibleTo(sidebar));
        if (whollyShown(scroll, control))
            continue;
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible())
            << control->objectName().toStdString() << " is cut off with no sign that the column scrolls";
        // Zero margins scroll just far enough for the control to fit.
        scroll->ensureWidgetVisible(control, 0, 0);
        EXPECT_TRUE(whollyShown(scroll, control)) << control->objectName().toStdString();
    }
    // The organize button stays at the bottom, always shown.
    const QRect organize(child<GradientButton>(sidebar, "organizeButton")->mapTo(w.view.get(), QPoint(0, 0)),
                         child<GradientButton>(sidebar, "organizeButton")->size());
    EXPECT_TRUE(w.view->rect().contains(organize));
}
