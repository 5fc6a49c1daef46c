/*
 * Tests of the full player view, built through PlayerFixture over either a real test file probed
 * for its facts or an invented clip whose URL names no file. The fixture records every action
 * callback the view makes and shows the view so that it opens its file. Tests drive the view with
 * key events sent by press, with mouse events, and with the view's own methods such as
 * dragTimeline, seekExactly, scrubTrackpad and startRename. They then check the shuttle, the
 * player, the shown texts and the recorded actions. ShuttleController::carriedSpeedIndex is static
 * and outlives a test, so tests whose outcome depends on it reset it first.
 */
#include "app/widgets/RenameTextField.h"

#include "app/AppearanceMode.h"
#include "app/widgets/Reveal.h"
#include "app/widgets/TagPickerView.h"
#include "media/container/MediaProbe.h"
#include "media/playback/ShuttleController.h"
#include "media/playback/VideoPlayer.h"
#include "media/ui/PlayerTimeline.h"
#include "media/ui/PlayerView.h"
#include "media/ui/ScrubPlayerView.h"
#include "support/RenderedContrast.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Upper bound, in milliseconds, for waits on the real file's first frame and on seeks; the
// missing-file test uses its own bound of 5000.
constexpr int waitMs = 30000;
// Accent colour handed to every view; the star test expects hovered stars to be painted in exactly
// this colour.
const QColor accent(249, 115, 22);

// Takes duration, dimensions, rate and codec from MediaProbe and the size from the file itself, so
// the header facts the view shows can be compared with what the file holds.
Clip fileClip(const QString &name)
{
    const QString path = TestMedia::path(name);
    const ProbeResult probe = MediaProbe::probeClip(path);
    Clip c;
    c.id = QUuid::createUuid();
    c.filename = QFileInfo(path).fileName();
    c.url = QUrl::fromLocalFile(path);
    c.duration = probe.duration;
    c.width = probe.width;
    c.height = probe.height;
    c.frameRate = probe.frameRate;
    c.codec = probe.codec;
    c.fileSize = QFileInfo(path).size();
    return c;
}

// The URL lies under /nonexistent, so the view finds no file; used where only texts and keys
// matter, or to reach the missing-file path. The defaults are 10 s, 1920×1080, H.264 at 25 fps.
Clip plainClip(const QString &name, double duration = 10)
{
    Clip c;
    c.id = QUuid::createUuid();
    c.filename = name;
    c.url = QUrl::fromLocalFile(QStringLiteral("/nonexistent/") + name);
    c.duration = duration;
    c.width = 1920;
    c.height = 1080;
    c.codec = QStringLiteral("H.264");
    c.frameRate = 25;
    return c;
}

// Delivers the key synchronously and returns whether the view accepted it: true means the view
// handled it, even with no effect, and false means it was left for a parent such as the grid.
bool press(QWidget *widget, int key, const QString &text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// A player view with recording actions; shown, so that it opens its file.
struct PlayerFixture
{
    // Each list or counter records one callback's arguments or calls in order, so a test can
    // compare the whole sequence, e.g. ratings {5, 5, 1}.
    QList<int> ratings;
    QStringList toggled;
    QStringList added;
    QStringList renamed;
    int closes = 0;
    int nexts = 0;
    int previouses = 0;
    std::unique_ptr<PlayerView> view;

    // With withNeighbours false, onNext and onPrevious stay unset, which the view treats as the
    // ends of the list; the arrows test relies on this.
    explicit PlayerFixture(const Clip &clip, bool withNeighbours = true, const QStringList &tags = {})
    {
        PlayerView::Actions actions;
        actions.onRate = [this](int n) { ratings << n; };
        actions.onToggleTag = [this](const QString &tag) { toggled << tag; };
        actions.onAddTag = [this](const QString &tag) { added << tag; };
        actions.onRename = [this](const QString &name) { renamed << name; };
        actions.onClose = [this] { ++closes; };
        if (withNeighbours) {
            actions.onNext = [this] { ++nexts; };
            actions.onPrevious = [this] { ++previouses; };
        }
        view = std::make_unique<PlayerView>(clip, tags, std::move(actions), accent);
        // Sized at the height the view asks for at 900 wide, so the layout has room for all its
        // rows.
        view->resize(900, view->heightForWidth(900));
        view->show();
        // Lets the events posted by show run before the test looks at the view.
        QCoreApplication::processEvents();
    }
    // The view goes first and the deferred deletes it posted are flushed here, so nothing it
    // scheduled with deleteLater survives into the next test.
    ~PlayerFixture()
    {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ShuttleController *shuttle() const { return view->shuttle(); }
    // Polls until a player exists and has a displayable frame; returns false after waitMs.
    bool waitForFrame() const
    {
        return QTest::qWaitFor([this] { return view->player() && view->player()->isReadyForDisplay(); }, waitMs);
    }
};

} // namespace

TEST(PlayerView, OpensItsFilePausedWithTheHeaderFactsAndTheKeyboardFocus)
{
    // A speed carried over from an earlier test would start this clip playing, while this test
    // expects rate 0.
    ShuttleController::carriedSpeedIndex.reset();
    const Clip clip = fileClip(QStringLiteral("counter.mp4"));
    PlayerFixture f(clip);
    ASSERT_NE(f.view->player(), nullptr);
    ASSERT_TRUE(f.waitForFrame());
    EXPECT_EQ(f.view->player()->rate(), 0);
    EXPECT_EQ(f.shuttle()->player(), f.view->player().get());
    EXPECT_NEAR(f.shuttle()->duration(), clip.duration, 1e-9);
    EXPECT_EQ(f.view->videoView()->player(), f.view->player());
    EXPECT_FALSE(f.view->player()->isMuted()); // the full player plays with sound
    EXPECT_EQ(f.view->titleLabel()->text(), QStringLiteral("counter.mp4"));
    // A length under a minute reads as seconds with one decimal ("10.0s"); the rate is shown
    // without decimals here, and the size text comes from the clip itself.
    EXPECT_EQ(f.view->facts(), (QStringList{QStringLiteral("10.0s"), QStringLiteral("320×240"), QStringLiteral("H.264"),
                                            QStringLiteral("30fps"), clip.fileSizeText()}));
    EXPECT_EQ(f.view->currentTimeText(), QStringLiteral("0:00"));
    EXPECT_EQ(f.view->durationTimeText(), QStringLiteral("0:10"));
    EXPECT_EQ(f.view->shuttleStateText(), QStringLiteral("Paused"));
    EXPECT_EQ(f.view->playButton()->accessibleName(), QStringLiteral("Play"));
    EXPECT_EQ(f.view->timeline()->valueText(), QStringLiteral("0:00 of 0:10"));
    EXPECT_EQ(QApplication::focusWidget(), f.view.get());
    EXPECT_EQ(f.closes, 0);

    // Closing drops the player and detaches it from the shuttle, but the view object stays for the
    // checks below.
    f.view->closeClip();
    EXPECT_EQ(f.view->player(), nullptr);
    EXPECT_EQ(f.shuttle()->player(), nullptr);
}

TEST(PlayerView, AMissingFileClosesThePlayerOnceAndBuildsNoPlayer)
{
    PlayerFixture f(plainClip(QStringLiteral("gone.mov")));
    // The missing file is reported through onClose after the view is shown; the extra
    // processEvents lets any second report arrive, so the count of exactly one is meaningful.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.closes > 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.closes, 1);
    EXPECT_EQ(f.view->player(), nullptr);
    // Without a player the controls do nothing but stop the shuttle.
    f.view->dragTimeline(0.5);
    f.view->stepFrames(1);
    f.view->jump(5);
    EXPECT_DOUBLE_EQ(f.shuttle()->currentTime(), 0);
    EXPECT_TRUE(press(f.view.get(), Qt::Key_L, QStringLiteral("l"))); // handled, without effect
    EXPECT_FALSE(f.shuttle()->isPlaying());
}

TEST(PlayerView, FactsShowOnlyWhatIsKnownAndTimesReadAsMinutesAndSeconds)
{
    // 3725 s is 62 min 5 s and reads as "62:05", in minutes with no hours. Width 0 and an empty
    // codec drop the dimension and codec facts, and 29.97 keeps its two decimals.
    Clip c = plainClip(QStringLiteral("A001.mov"), 3725);
    c.width = 0;
    c.codec.clear();
    c.frameRate = 29.97;
    PlayerFixture f(c);
    EXPECT_EQ(f.view->facts(), (QStringList{QStringLiteral("62:05"), QStringLiteral("29.97fps")}));
    EXPECT_EQ(f.view->durationTimeText(), QStringLiteral("62:05"));
    // 59.9 s reads as "59.9s" in the facts, while the timer truncates to "0:59" instead of
    // rounding up to 1:00.
    c.frameRate = 0;
    c.duration = 59.9;
    f.view->setClip(c);
    EXPECT_EQ(f.view->facts(), QStringList{QStringLiteral("59.9s")});
    EXPECT_EQ(f.view->durationTimeText(), QStringLiteral("0:59"));
    // Times that are not numbers never reach a conversion; such a length is
    // not known, and none is shown.
    c.duration = std::numeric_limits<double>::quiet_NaN();
    f.view->setClip(c);
    EXPECT_EQ(f.view->durationTimeText(), QString());
    EXPECT_DOUBLE_EQ(f.view->timeline()->fraction(), 0);
    // Infinity is treated like NaN: the timeline fraction stays 0.
    c.duration = std::numeric_limits<double>::infinity();
    f.view->setClip(c);
    EXPECT_DOUBLE_EQ(f.view->timeline()->fraction(), 0);
}

TEST(PlayerView, ShuttleKeysFrameStepsAndJumpsDriveThePlayerWithinTheClip)
{
    ShuttleController::carriedSpeedIndex.reset();
    PlayerFixture f(fileClip(QStringLiteral("counter.mp4")));
    ASSERT_TRUE(f.waitForFrame());
    VideoPlayer *player = f.view->player().get();

    // The state text traced here: Space plays at 1x, L raises it to "▶ 2x", J from 2x forward
    // turns to "◀ 1x", and K pauses.
    EXPECT_TRUE(press(f.view.get(), Qt::Key_Space, QStringLiteral(" ")));
    EXPECT_TRUE(f.shuttle()->isPlaying());
    EXPECT_EQ(f.view->playButton()->accessibleName(), QStringLiteral("Pause"));
    EXPECT_TRUE(press(f.view.get(), Qt::Key_L, QStringLiteral("l")));
    EXPECT_EQ(player->rate(), 2);
    EXPECT_EQ(f.view->shuttleStateText(), QStringLiteral("▶ 2x"));
    EXPECT_TRUE(press(f.view.get(), Qt::Key_J, QStringLiteral("j")));
    EXPECT_EQ(f.view->shuttleStateText(), QStringLiteral("◀ 1x"));
    EXPECT_TRUE(press(f.view.get(), Qt::Key_K, QStringLiteral("k")));
    EXPECT_EQ(f.view->shuttleStateText(), QStringLiteral("Paused"));

    // "." while playing stops first, then steps.
    press(f.view.get(), Qt::Key_L, QStringLiteral("l"));
    EXPECT_TRUE(press(f.view.get(), Qt::Key_Period, QStringLiteral(".")));
    EXPECT_FALSE(f.shuttle()->isPlaying());
    EXPECT_EQ(player->rate(), 0);
    EXPECT_EQ(f.view->shuttleStateText(), QStringLiteral("Paused"));

    // Jumps: from 3 s back to 0, from 8 s forward to the end (10 s), not beyond.
    f.view->seekExactly(3);
    EXPECT_TRUE(press(f.view.get(), Qt::Key_BracketLeft, QStringLiteral("[")));
    EXPECT_DOUBLE_EQ(f.shuttle()->currentTime(), 0);
    // 8 + 5 s would be 13 s; the jump clamps at the duration of 10 s.
    f.view->seekExactly(8);
    EXPECT_TRUE(press(f.view.get(), Qt::Key_BracketRight, QStringLiteral("]")));
    EXPECT_DOUBLE_EQ(f.shuttle()->currentTime(), f.shuttle()->duration());
    // The last seek wins and lands on the frame asked for.
    f.view->seekExactly(4.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->isSeeking(); }, waitMs));
    // One frame at 30 fps plus a little slack, since the player lands on a frame boundary near 4.5
    // s.
    EXPECT_NEAR(player->currentFrameTime(), 4.5, 1.0 / 30 + 1e-6);
    EXPECT_EQ(f.view->currentTimeText(), QStringLiteral("0:04"));
    // A jump while playing keeps playing from the new time.
    press(f.view.get(), Qt::Key_L, QStringLiteral("l"));
    press(f.view.get(), Qt::Key_BracketLeft, QStringLiteral("["));
    EXPECT_TRUE(f.shuttle()->isPlaying());
    // Rate 1 is the speed of the single L press; the jump neither resets nor raises it.
    EXPECT_EQ(player->rate(), 1);
}

TEST(PlayerView, TheTimelineAndTheTrackpadSeekWithinTheClip)
{
    PlayerFixture f(fileClip(QStringLiteral("counter.mp4")));
    ASSERT_TRUE(f.waitForFrame());
    PlayerTimeline *bar = f.view->timeline();
    const double duration = f.shuttle()->duration();
    press(f.view.get(), Qt::Key_L, QStringLiteral("l"));
    // A press at the left end stops the shuttle and seeks to 0; the move past the right end clamps
    // at the duration, and the release leaves the bar full.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(0, bar->height() - 2));
    EXPECT_FALSE(f.shuttle()->isPlaying()); // a press stops the shuttle
    EXPECT_DOUBLE_EQ(f.shuttle()->currentTime(), 0);
    QTest::mouseMove(bar, QPoint(bar->width() + 50, bar->height() - 2));
    EXPECT_DOUBLE_EQ(f.shuttle()->currentTime(), duration);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() + 50, bar->height() - 2));
    EXPECT_DOUBLE_EQ(bar->fraction(), 1);
    f.view->dragTimeline(0.25);
    EXPECT_NEAR(f.shuttle()->currentTime(), duration * 0.25, 1e-9);
    // A NaN fraction is taken as 0, so the time goes to the start.
    f.view->dragTimeline(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(f.shuttle()->currentTime(), 0);

    // Trackpad: 200 points a second, clamped at both ends.
    f.view->scrubTrackpad(400);
    EXPECT_NEAR(f.shuttle()->currentTime(), 2, 1e-9);
    f.view->scrubTrackpad(-100000);
    EXPECT_DOUBLE_EQ(f.shuttle()->currentTime(), 0);
    f.view->scrubTrackpad(100000);
    EXPECT_DOUBLE_EQ(f.shuttle()->currentTime(), duration);
    // Infinity clamps like any large value and leaves the time at the duration.
    f.view->scrubTrackpad(std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(f.shuttle()->currentTime(), duration);
}

TEST(PlayerView, DigitsRateArrowsStepAndTheRightArrowCarriesAForwardSpeed)
{
    ShuttleController::carriedSpeedIndex.reset();
    PlayerFixture f(fileClip(QStringLiteral("counter.mp4")));
    ASSERT_TRUE(f.waitForFrame());
    // Digits 1 to 5 are accepted and rate; 0, 6 and a digit with Control are refused and left for
    // the parent, so only 5, 5 and 1 are recorded.
    EXPECT_TRUE(press(f.view.get(), Qt::Key_5, QStringLiteral("5")));
    EXPECT_TRUE(press(f.view.get(), Qt::Key_5, QStringLiteral("5"))); // a new press rates again (the store then clears)
    EXPECT_TRUE(press(f.view.get(), Qt::Key_1, QStringLiteral("1")));
    EXPECT_FALSE(press(f.view.get(), Qt::Key_0, QStringLiteral("0")));
    EXPECT_FALSE(press(f.view.get(), Qt::Key_6, QStringLiteral("6")));
    EXPECT_FALSE(press(f.view.get(), Qt::Key_2, QStringLiteral("2"), Qt::ControlModifier));
    EXPECT_EQ(f.ratings, (QList<int>{5, 5, 1}));

    // Left with a previous neighbour calls onPrevious; paused, so no speed is carried.
    EXPECT_TRUE(press(f.view.get(), Qt::Key_Left));
    EXPECT_EQ(f.previouses, 1);
    EXPECT_FALSE(ShuttleController::carriedSpeedIndex.has_value());
    // J, then Right: nothing is carried.
    press(f.view.get(), Qt::Key_J, QStringLiteral("j"));
    // A reverse speed is not carried to the next clip.
    EXPECT_TRUE(press(f.view.get(), Qt::Key_Right));
    EXPECT_EQ(f.nexts, 1);
    EXPECT_FALSE(ShuttleController::carriedSpeedIndex.has_value());
    // L, L (2x), then Right: the next clip is to start at 2x.
    press(f.view.get(), Qt::Key_L, QStringLiteral("l"));
    press(f.view.get(), Qt::Key_L, QStringLiteral("l"));
    // Forward at 2x is carried as speed index 1, and the test clears it at once so that it cannot
    // leak into later tests.
    EXPECT_TRUE(press(f.view.get(), Qt::Key_Right));
    ASSERT_TRUE(ShuttleController::carriedSpeedIndex.has_value());
    EXPECT_EQ(*ShuttleController::carriedSpeedIndex, 1);
    ShuttleController::carriedSpeedIndex.reset();

    // With no picker or rename open, Escape calls onClose.
    EXPECT_TRUE(press(f.view.get(), Qt::Key_Escape));
    EXPECT_EQ(f.closes, 1);
}

TEST(PlayerView, AtTheEndsOfTheListTheArrowsAreLeftToTheGrid)
{
    // Without neighbours, Left, Right, Up and unknown letters are all refused, so the grid can act
    // on them.
    PlayerFixture f(plainClip(QStringLiteral("a.mov")), false);
    EXPECT_FALSE(press(f.view.get(), Qt::Key_Left));
    EXPECT_FALSE(press(f.view.get(), Qt::Key_Right));
    EXPECT_FALSE(press(f.view.get(), Qt::Key_Up));
    EXPECT_FALSE(press(f.view.get(), Qt::Key_X, QStringLiteral("x")));
}

TEST(PlayerView, WhileTheTagPickerIsOpenOnlyEscapeAndTReachThePlayer)
{
    // The tags given here fill the picker's list, with "Dunk" first.
    PlayerFixture f(fileClip(QStringLiteral("counter.mp4")), true, {QStringLiteral("Dunk"), QStringLiteral("Action")});
    ASSERT_TRUE(f.waitForFrame());
    EXPECT_TRUE(press(f.view.get(), Qt::Key_T, QStringLiteral("t")));
    ASSERT_TRUE(f.view->isTagPickerShown());
    ASSERT_NE(f.view->tagPicker(), nullptr);
    // Every shuttle, frame, jump, rating and arrow key is refused while the picker is open, and
    // none of them rates, navigates or plays.
    for (const auto &[key, text] : std::initializer_list<std::pair<int, QString>>{{Qt::Key_Space, QStringLiteral(" ")},
                                                                                  {Qt::Key_J, QStringLiteral("j")},
                                                                                  {Qt::Key_K, QStringLiteral("k")},
                                                                                  {Qt::Key_L, QStringLiteral("l")},
                                                                                  {Qt::Key_Comma, QStringLiteral(",")},
                                                                                  {Qt::Key_Period, QStringLiteral(".")},
                                                                                  {Qt::Key_BracketLeft, QStringLiteral("[")},
                                                                                  {Qt::Key_BracketRight, QStringLiteral("]")},
                                                                                  {Qt::Key_3, QStringLiteral("3")},
                                                                                  {Qt::Key_Left, QString()},
                                                                                  {Qt::Key_Right, QString()}}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(press(f.view.get(), key, text));
    }
    EXPECT_TRUE(f.ratings.isEmpty());
    EXPECT_EQ(f.nexts + f.previouses, 0);
    EXPECT_FALSE(f.shuttle()->isPlaying());

    // The picker toggles on the clip only; Escape hides it and keeps the player.
    QTest::keyClick(f.view->tagPicker(), Qt::Key_Space);
    EXPECT_EQ(f.toggled, QStringList{QStringLiteral("Dunk")});
    EXPECT_TRUE(press(f.view.get(), Qt::Key_Escape));
    EXPECT_FALSE(f.view->isTagPickerShown());
    EXPECT_EQ(f.closes, 0);
    // "t" opens and closes it again.
    press(f.view.get(), Qt::Key_T, QStringLiteral("t"));
    ASSERT_TRUE(f.view->isTagPickerShown());
    press(f.view.get(), Qt::Key_T, QStringLiteral("t"));
    EXPECT_FALSE(f.view->isTagPickerShown());
    // Once events are processed after the picker hides, Space reaches the view again and starts
    // playback.
    QCoreApplication::processEvents();
    EXPECT_TRUE(press(f.view.get(), Qt::Key_Space, QStringLiteral(" ")));
    EXPECT_TRUE(f.shuttle()->isPlaying());
}

TEST(PlayerView, RenamingEditsTheNameWithoutItsExtensionAndTakesTheKeys)
{
    Clip clip = fileClip(QStringLiteral("counter.mp4"));
    // The shown name differs from the real file, and the rename field starts from "A001", without
    // ".mov".
    clip.filename = QStringLiteral("A001.mov");
    PlayerFixture f(clip);
    f.view->startRename();
    ASSERT_NE(f.view->renameField(), nullptr);
    EXPECT_EQ(f.view->renameText(), QStringLiteral("A001"));
    EXPECT_FALSE(f.view->titleLabel()->isVisible());
    // While the field is open, the view refuses shuttle, tag, rating and arrow keys, so none of
    // them plays, rates or opens the picker.
    for (const auto &[key, text] : std::initializer_list<std::pair<int, QString>>{{Qt::Key_Space, QStringLiteral(" ")},
                                                                                  {Qt::Key_T, QStringLiteral("t")},
                                                                                  {Qt::Key_3, QStringLiteral("3")},
                                                                                  {Qt::Key_Right, QString()},
                                                                                  {Qt::Key_L, QStringLiteral("l")}}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(press(f.view.get(), key, text));
    }
    EXPECT_FALSE(f.view->isTagPickerShown());
    // Escape in the field cancels the rename, not the player.
    QTest::keyClick(f.view->renameField(), Qt::Key_Escape);
    EXPECT_FALSE(f.view->isRenaming());
    EXPECT_TRUE(f.renamed.isEmpty());
    EXPECT_EQ(f.closes, 0);

    f.view->startRename();
    // Leading and trailing blanks and tabs are trimmed before onRename, so "new name" is recorded.
    f.view->renameField()->setText(QStringLiteral("  new name\t "));
    QTest::keyClick(f.view->renameField(), Qt::Key_Return);
    EXPECT_EQ(f.renamed, QStringList{QStringLiteral("new name")});
    EXPECT_FALSE(f.view->isRenaming());
    EXPECT_TRUE(f.view->titleLabel()->isVisibleTo(f.view.get()));
    // Only blanks: nothing is renamed and the field closes.
    f.view->startRename();
    f.view->renameField()->setText(QStringLiteral("   "));
    QTest::keyClick(f.view->renameField(), Qt::Key_Return);
    EXPECT_EQ(f.renamed.size(), 1);
    EXPECT_FALSE(f.view->isRenaming());

    // A name without extension starts with the whole name; double-clicking the title starts it.
    f.view->setClip(plainClip(QStringLiteral("README")));
    QTest::mouseDClick(f.view->titleLabel(), Qt::LeftButton);
    ASSERT_TRUE(f.view->isRenaming());
    EXPECT_EQ(f.view->renameText(), QStringLiteral("README"));
    f.view->cancelRename();
}

TEST(PlayerView, StarsPreviewTheHoveredRatingAndTagsShowAsSortedChips)
{
    Clip c = plainClip(QStringLiteral("a.mov"));
    c.rating = 4;
    c.tags = {QStringLiteral("b"), QStringLiteral("a")};
    PlayerFixture f(c);
    // With rating 4, stars 1 to 4 are this yellow and star 5 is not; hovering star 2 paints stars
    // 1 and 2 in the accent, and star 3 in neither colour.
    const QColor yellow(255, 204, 0);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(f.view->starColor(n).rgb() == yellow.rgb(), n <= 4) << n;
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(f.view->starButton(2), &enter);
    EXPECT_EQ(f.view->hoveredStar(), 2);
    EXPECT_EQ(f.view->starColor(1), accent);
    EXPECT_EQ(f.view->starColor(2), accent);
    EXPECT_NE(f.view->starColor(3), accent);
    EXPECT_NE(f.view->starColor(3).rgb(), yellow.rgb());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.view->starButton(2), &leave);
    EXPECT_EQ(f.view->hoveredStar(), 0);
    // A click rates with the clicked star, 2, whatever the current rating is.
    QTest::mouseClick(f.view->starButton(2), Qt::LeftButton);
    EXPECT_EQ(f.ratings, QList<int>{2});

    // Names use singular and plural, and the row's description reads "4 of 5 stars", or "unrated"
    // at rating 0.
    EXPECT_EQ(f.view->starButton(1)->accessibleName(), QStringLiteral("Rate 1 star"));
    EXPECT_EQ(f.view->starButton(2)->accessibleName(), QStringLiteral("Rate 2 stars"));
    EXPECT_EQ(f.view->ratingRow()->accessibleName(), QStringLiteral("Rating"));
    EXPECT_EQ(f.view->ratingRow()->accessibleDescription(), QStringLiteral("4 of 5 stars"));

    // The tags were given as b then a; the chips are sorted. With tags, the tag button has no text
    // and reads "Edit tags"; without, it shows "Tag" and reads "Add tag".
    EXPECT_EQ(f.view->tagChipTexts(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(f.view->tagButton()->text().isEmpty());
    EXPECT_EQ(f.view->tagButton()->accessibleName(), QStringLiteral("Edit tags"));
    c.tags.clear();
    c.rating = 0;
    f.view->setClip(c);
    EXPECT_TRUE(f.view->tagChipTexts().isEmpty());
    EXPECT_EQ(f.view->tagButton()->text(), QStringLiteral("Tag"));
    EXPECT_EQ(f.view->tagButton()->accessibleName(), QStringLiteral("Add tag"));
    EXPECT_EQ(f.view->ratingRow()->accessibleDescription(), QStringLiteral("unrated"));
    QTest::mouseClick(f.view->tagButton(), Qt::LeftButton);
    EXPECT_TRUE(f.view->isTagPickerShown());
    f.view->setTagPickerShown(false);
}

TEST(PlayerView, ShowInFileManagerSaysWhereTheFileIsWhenNothingCanShowIt)
{
    const Clip clip = plainClip(QStringLiteral("take.mov"));
    PlayerFixture f(clip);
    QToolButton *reveal = nullptr;
    // The reveal button is found by its accessible name among the view's tool buttons.
    for (QToolButton *button : f.view->findChildren<QToolButton *>()) {
        if (button->accessibleName() == QStringLiteral("Show in File Manager"))
            reveal = button;
    }
    ASSERT_NE(reveal, nullptr);
    QList<QUrl> asked;
    // The request is replaced so that it records the URL asked for and reports failure through
    // done(false); the view then shows an alert whose text is the file's folder, "/nonexistent".
    // The hook is cleared at the end so later tests get the default.
    setFileManagerRequest([&](const QUrl &item, const QUrl &, std::function<void(bool)> done) {
        asked.append(item);
        done(false);
    });
    reveal->click();
    EXPECT_EQ(asked, QList<QUrl>{clip.url});
    auto *box = f.view->findChild<QMessageBox *>(QStringLiteral("revealFailureAlert"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->informativeText(), QStringLiteral("/nonexistent"));
    box->close();
    setFileManagerRequest({});
}

TEST(PlayerView, ItsTextsFollowASwitchOfTheAppearanceEitherWay)
{
    // Each pass builds the view under one appearance and switches to the other, so both directions
    // of the switch are checked; the saved palette is restored afterwards.
    const QPalette saved = QApplication::palette();
    for (const auto &[first, second] :
         {std::pair{lightAppearancePalette(), darkAppearancePalette()}, std::pair{darkAppearancePalette(), lightAppearancePalette()}}) {
        QApplication::setPalette(first);
        PlayerFixture f(plainClip(QStringLiteral("take.mov")), true, {QStringLiteral("Dunk")});
        QApplication::setPalette(second);
        QCoreApplication::processEvents();
        QList<RenderedContrast::Shortfall> shortfalls = RenderedContrast::checkTexts(f.view.get());
        // The key hint is painted text of its own.
        const QWidget *hint = f.view->findChild<QWidget *>(QStringLiteral("keyHint"));
        ASSERT_NE(hint, nullptr);
        const RenderedContrast::Measure m = RenderedContrast::ofWidget(hint);
        // The painted key hint is measured on its own, with a minimum contrast ratio of 3.
        if (m.ratio < 3)
            shortfalls.append({QStringLiteral("key hint"), m, 3});
        EXPECT_TRUE(shortfalls.isEmpty()) << RenderedContrast::describe(shortfalls).toStdString();
    }
    QApplication::setPalette(saved);
}

// The hint's groups come most important first. A row too narrow for all of
// them drops groups from the end, whole, and never loses the start.
TEST(PlayerView, AKeyHintTooLongForItsRowDropsItsLastGroupsAndKeepsItsStart)
{
    // These groups and this separator must match what the view paints in its hint.
    const QStringList groups{QStringLiteral("J K L  scrub"), QStringLiteral(", .  frame"), QStringLiteral("[ ]  ±5s"),
                             QStringLiteral("← →  clip")};
    const QString separator = QStringLiteral("  ·  ");
    PlayerFixture f(plainClip(QStringLiteral("take.mov")));
    QWidget *hint = f.view->findChild<QWidget *>(QStringLiteral("keyHint"));
    ASSERT_NE(hint, nullptr);
    const QFontMetrics metrics = hint->fontMetrics();
    int narrowed = 0;
    // Widths go from wide to narrow, so the hint is seen both whole and with groups dropped.
    for (int width : {900, 640, 560, 520, 480, 420, 360}) {
        SCOPED_TRACE(width);
        f.view->resize(width, f.view->heightForWidth(width));
        QCoreApplication::processEvents();
        // What fits: the most groups from the start within the hint's width.
        QString expected;
        // Tries the most groups from the start first. For example, if all four are wider than the
        // hint but three fit, the expected text is the first three joined; if not even one fits,
        // it stays empty and nothing may be painted.
        for (qsizetype count = groups.size(); count > 0 && expected.isEmpty(); --count) {
            if (const QString text = groups.first(count).join(separator); metrics.horizontalAdvance(text) <= hint->width())
                expected = text;
        }
        // A width counts as narrowed when at least one group had to be dropped; at least 4 of the
        // 7 widths must narrow, or the dropping would go untested.
        narrowed += expected.size() < groups.join(separator).size() ? 1 : 0;
        // Painted at the trailing edge, as wide as that text and no wider: the
        // columns where something differs from the background.
        const QImage image = hint->grab().toImage();
        // A column is inked when any pixel in it differs from the top-left pixel, taken as
        // background; the inner loop stops once the column is recorded.
        QList<int> inked;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height() && (inked.isEmpty() || inked.last() != x); ++y) {
                if (image.pixel(x, y) != image.pixel(0, 0))
                    inked << x;
            }
        }
        EXPECT_EQ(inked.isEmpty(), expected.isEmpty());
        const int advance = metrics.horizontalAdvance(expected);
        if (!inked.isEmpty()) {
            const int inkWidth = inked.last() - inked.first() + 1;
            // Ink may start no more than one pixel left of width minus the text's advance, so the
            // text is right-aligned.
            EXPECT_GE(inked.first(), hint->width() - advance - 1);
            EXPECT_LE(inkWidth, advance + 1);
            // The lower bound leaves room for about a space's width plus 2 pixels of blank at the
            // text's ends, so ink may be slightly narrower than the advance, but never more than
            // one pixel wider.
            EXPECT_GE(inkWidth, advance - metrics.horizontalAdvance(QLatin1Char(' ')) - 2);
        }
    }
    EXPECT_GE(narrowed, 4);
}
