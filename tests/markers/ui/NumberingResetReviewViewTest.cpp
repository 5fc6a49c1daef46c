/*
 * Tests NumberingResetReviewView, the sheet that shows the clips on each side of a numbering reset
 * and offers to tag the clip before it. ReviewTest builds four clips whose numbers drop from C0121
 * to C0001, checks that the store reports exactly one reset, and opens a view whose close callback
 * increments the fixture's dismissed counter. The tests edit the store while a sheet is open and
 * check that the plan text, the buttons and the visible section follow those edits. They also
 * cover Escape, dismissing with undo, a tag base that cannot be used, clips that are missing or
 * offline, a tag target that moves, and muted preview playback.
 */
#include "MarkerUiTestSupport.h"

#include "app/widgets/ElidedLabel.h"
#include "markers/ui/NumberingResetClipPreview.h"
#include "markers/ui/NumberingResetReviewView.h"
#include "media/playback/VideoPlayer.h"
#include "support/TestMedia.h"
#include "markers/MarkerDetector.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolButton>

using namespace MarkerUiTest;

namespace {

// Fixture that builds one numbering reset and opens a review sheet for it.
class ReviewTest : public SheetFixture
{
protected:
    // C0120, C0121 | C0001, C0002 recorded a minute apart: one reset.
    void makeRestart(const QString &folder = QStringLiteral("/shoot/A"))
    {
        clips.clear();
        const QStringList names{QStringLiteral("C0120.MP4"), QStringLiteral("C0121.MP4"), QStringLiteral("C0001.MP4"),
                                QStringLiteral("C0002.MP4")};
        for (int i = 0; i < names.size(); ++i) {
            Clip c = clip(names[i], 1.0, folder);
            // Minute i after 9:00, so the clips sort in list order by recording time.
            c.recordedAt = QDateTime(QDate(2024, 5, 1), QTime(9, i), QTimeZone::utc());
            clips.append(c);
        }
        store.setClips(clips);
        ASSERT_EQ(store.numberingResets().size(), 1);
        // The reset is kept so that each view is built against it.
        reset = store.numberingResets()[0];
    }
    std::unique_ptr<NumberingResetReviewView> makeView()
    {
        // The callback counts closes, so tests read dismissed to see whether the sheet asked to
        // close.
        auto view = std::make_unique<NumberingResetReviewView>(store, *settings, reset, [this] { ++dismissed; });
        // Shown, because the tests check isVisible.
        view->show();
        return view;
    }

    QList<Clip> clips;
    MarkerDetector::NumberingReset reset;
};

} // namespace

TEST_F(ReviewTest, ShowsBothSidesAndWhatTaggingWouldAdd)
{
    makeRestart();
    auto view = makeView();
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Review numbering reset"));
    EXPECT_EQ(view->closeButton()->accessibleName(), QStringLiteral("Close numbering reset review"));
    EXPECT_FALSE(view->unavailableContent()->isVisible());
    ASSERT_TRUE(view->beforePreview() && view->afterPreview());
    EXPECT_EQ(view->beforePreview()->headingLabel()->text(), QStringLiteral("Before the reset"));
    EXPECT_EQ(view->afterPreview()->headingLabel()->text(), QStringLiteral("After the reset"));
    EXPECT_EQ(view->beforePreview()->nameLabel()->text(), QStringLiteral("C0121.MP4"));
    EXPECT_EQ(view->afterPreview()->nameLabel()->text(), QStringLiteral("C0001.MP4"));
    EXPECT_TRUE(view->planContent()->isVisible());
    // With the default base and no extra markers, the plan names the clip just before the reset,
    // C0121.
    EXPECT_EQ(view->planLabel()->text(), QStringLiteral("Adds banger to C0121.MP4. You can undo this."));
    EXPECT_EQ(view->tagButton()->text(), QStringLiteral("Tag previous clip"));
    EXPECT_TRUE(view->tagButton()->isEnabled());

    // Three hands: the next two clips are flagged markers as well.
    clips[3].markerFlag = MarkerFlag::marker();
    Clip third = clip(QStringLiteral("C0003.MP4"));
    third.recordedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 4), QTimeZone::utc());
    third.markerFlag = MarkerFlag::marker();
    clips.append(third);
    store.setClips(clips);
    // C0002 and C0003 are now markers too, so three hands are counted, written as "bangerx3". The
    // label changed without a new view, so the sheet follows setClips.
    EXPECT_EQ(view->planLabel()->text(), QStringLiteral("Adds bangerx3 to C0121.MP4. You can undo this."));

    // An empty base setting still reads as the default base.
    settings->setMarkerTagBase(QString());
    // An empty base falls back to "banger" rather than producing an empty tag.
    EXPECT_TRUE(view->planLabel()->text().startsWith(QStringLiteral("Adds bangerx3 ")));
    EXPECT_EQ(NumberingResetReviewView::planText(QStringLiteral("banger"), QStringLiteral("a.mov")),
              QStringLiteral("Adds banger to a.mov. You can undo this."));
}

TEST_F(ReviewTest, EscapeClosesWithoutDeciding)
{
    makeRestart();
    auto view = makeView();
    // Escape only closes: the reset stays listed and nothing is pushed for undo.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(store.numberingResets().size(), 1);
    EXPECT_TRUE(store.undoStack().isEmpty());
}

TEST_F(ReviewTest, DismissRecordsTheReviewAndCloses)
{
    makeRestart();
    auto view = makeView();
    QTest::mouseClick(view->dismissButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(store.numberingResets().isEmpty());
    // The decision is stored on clips[2], C0001, the first clip after the reset.
    EXPECT_EQ(store.clips()[2].numberingResetReview->decision, NumberingResetReview::Decision::dismissed);
    // Decided: the tag button of a sheet still open can no longer act.
    EXPECT_FALSE(view->tagButton()->isEnabled());
    // Undo brings the reset back and makes the open sheet usable again.
    store.undo();
    EXPECT_EQ(store.numberingResets().size(), 1);
    EXPECT_TRUE(view->tagButton()->isEnabled());
}

TEST_F(ReviewTest, TaggingClosesOnlyWhenItWorked)
{
    makeRestart();
    auto view = makeView();
    // A base containing "/" cannot be a tag.
    settings->setMarkerTagBase(QStringLiteral("a/b"));
    // A base that cannot be a tag: nothing to press.
    EXPECT_FALSE(view->tagButton()->isEnabled());
    // Calling the slot directly, bypassing the disabled button, still does nothing and does not
    // close the sheet.
    view->tagPreviousClip();
    EXPECT_EQ(dismissed, 0);
    EXPECT_TRUE(store.undoStack().isEmpty());

    settings->setMarkerTagBase(QStringLiteral("banger"));
    QTest::mouseClick(view->tagButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    // The tag lands on clips[1], C0121, and is pushed under the title checked below.
    EXPECT_EQ(store.clips()[1].tags, QStringList{QStringLiteral("banger")});
    EXPECT_EQ(store.undoTitle(), QStringLiteral("Undo Confirm Hand Marker Across Reset"));
}

TEST_F(ReviewTest, MissingOrOfflineClipsLeaveOnlyDone)
{
    makeRestart();
    // With C0121 gone, the sheet shows only the unavailable section, with no previews and only
    // Done.
    store.removeClip(clips[1].id);
    auto view = makeView();
    EXPECT_TRUE(view->unavailableContent()->isVisible());
    EXPECT_FALSE(view->reviewContent()->isVisible());
    EXPECT_FALSE(view->beforePreview());
    QTest::mouseClick(view->doneButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);

    // Going offline while the sheet is open turns it into the same case.
    store.undo();
    auto open = makeView();
    EXPECT_TRUE(open->reviewContent()->isVisible());
    QList<Clip> offline = store.clips();
    // Marking C0001 as missing while the sheet is open switches it to the unavailable section.
    offline[2].isMissing = true;
    store.setClips(offline);
    EXPECT_TRUE(open->unavailableContent()->isVisible());
}

TEST_F(ReviewTest, APlanElsewhereNamesItsClipAndNoPlanOnlyDismisses)
{
    makeRestart();
    // C0121 is a marker itself: linking stacks two hands on C0120.
    clips[1].markerFlag = MarkerFlag::marker();
    store.setClips(clips);
    auto view = makeView();
    EXPECT_EQ(view->planLabel()->text(), QStringLiteral("Adds bangerx2 to C0120.MP4. You can undo this."));
    EXPECT_EQ(view->tagButton()->text(), QStringLiteral("Tag C0120.MP4"));

    // Both clips before the restart are markers: nothing before them to tag.
    clips[0].markerFlag = MarkerFlag::marker();
    store.setClips(clips);
    EXPECT_TRUE(view->noPlanContent()->isVisible());
    EXPECT_FALSE(view->planContent()->isVisible());
    QTest::mouseClick(view->noPlanDismissButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(store.numberingResets().isEmpty());
}

TEST_F(ReviewTest, PreviewsPlayMutedAndStopWhenHidden)
{
    QTemporaryDir folder;
    const QString dir = folder.path();
    TestMedia::copyTo(QStringLiteral("counter.mp4"), dir, QStringLiteral("C0120.MP4"));
    TestMedia::copyTo(QStringLiteral("counter.mp4"), dir, QStringLiteral("C0121.MP4"));
    // C0001 gets bytes that are not video, so the preview after the reset has no poster.
    TestMedia::copyTo(QStringLiteral("notavideo.mov"), dir, QStringLiteral("C0001.MP4"));
    TestMedia::copyTo(QStringLiteral("counter.mp4"), dir, QStringLiteral("C0002.MP4"));
    makeRestart(dir);
    // Copy taken before the view opens; it is edited at the end to drop a date.
    QList<Clip> undated = store.clips();
    auto view = makeView();
    NumberingResetClipPreview *before = view->beforePreview();
    NumberingResetClipPreview *after = view->afterPreview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !before->poster().isNull(); }, 20000));
    EXPECT_TRUE(before->dateLabel()->isVisible());
    EXPECT_EQ(before->dateLabel()->text(), NumberingResetClipPreview::dateText(*clips[1].recordedAt));
    // No picture: black with the play button.
    QTest::qWait(100);
    EXPECT_TRUE(after->poster().isNull());
    EXPECT_TRUE(after->playButton()->isVisible());
    EXPECT_EQ(after->playButton()->accessibleName(), QStringLiteral("Play C0001.MP4"));

    // The player is created only when play is clicked, and it starts muted.
    EXPECT_FALSE(before->player());
    QTest::mouseClick(before->playButton(), Qt::LeftButton);
    ASSERT_TRUE(before->player());
    EXPECT_TRUE(before->player()->isMuted());
    EXPECT_FALSE(before->playButton()->isVisible());
    // QPointer shows whether the player object was deleted when the sheet was hidden.
    QPointer<VideoPlayer> player = before->player();
    view->hide();
    EXPECT_FALSE(before->player());
    EXPECT_TRUE(player.isNull());
    view->show();
    // Showing the sheet again brings back the play button, not a player.
    EXPECT_TRUE(before->playButton()->isVisible());

    // A clip without a recording date has no date line.
    undated[1].recordedAt.reset();
    store.setClips(undated);
    // Without a recording date, the date line is hidden.
    EXPECT_FALSE(before->dateLabel()->isVisibleTo(view.get()));
}
