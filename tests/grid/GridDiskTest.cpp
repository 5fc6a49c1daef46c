// The grid and its full player on a disk that stalls or is pulled out: the
// window's thread never calls on the clip's file nor waits for the disk, a
// card whose poster waits and a player whose read waits say so (the player
// never claims to play), and a clip whose disk a read found gone is offline
// in the grid at once.
#include "GridTestSupport.h"

#include "media/base/DetachedThreads.h"
#include "media/playback/ScrubPlayerPool.h"
#include "media/playback/ShuttleController.h"
#include "media/playback/VideoPlayer.h"
#include "media/posters/ThumbnailGenerator.h"
#include "media/ui/PlayerView.h"
#include "support/StallingDisk.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

constexpr int guardMs = StallingDisk::guardMs;
const QString waiting = QStringLiteral("Waiting for the disk");

} // namespace

TEST(GridDisk, ACardAndItsPlayerOnADiskThatDoesNotAnswerSayTheyWaitAndNeverHoldTheWindow)
{
    ShuttleController::carriedSpeedIndex.reset();
    DiskFootage footage;
    ThumbnailGenerator generator;
    const Clip clip = probedClip(footage.path); // the test's own reads, on its thread
    const int testCalls = footage.disk.callsOnWindowThread();
    footage.disk.stall();
    {
        GridFixture f({clip}, GridEngines{&generator, nullptr, nullptr, nullptr});
        ASSERT_NE(f.card(0), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.card(0)->isPosterWaitingOnDisk(); }, guardMs));
        // The player is there at once; its file's look-up waits off the
        // window's thread, and asked to play, it says that it waits.
        f.grid->expandClip(f.clip(0));
        PlayerView *view = f.grid->playerView();
        ASSERT_TRUE(view && view->player());
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->shuttleStateText() == waiting; }, guardMs));
        EXPECT_TRUE(view->waitingNotice()->isVisible());
        QKeyEvent play(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
        QCoreApplication::sendEvent(view, &play);
        EXPECT_EQ(view->shuttleStateText(), waiting);

        // The disk answers: the notices go, the poster and the picture come.
        footage.disk.answer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->player()->isReadyForDisplay() && !view->waitingNotice()->isVisible(); }, guardMs));
        EXPECT_NE(view->shuttleStateText(), waiting);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.card(0)->posterImage().isNull(); }, guardMs));
        EXPECT_FALSE(f.card(0)->isPosterWaitingOnDisk());

        // Stalled again under a click on the timeline, and closed while the
        // read is held: the window goes on at once, and a stall is no loss.
        footage.disk.stall();
        view->dragTimeline(0.9);
        ASSERT_TRUE(QTest::qWaitFor([&] { return footage.disk.stalledCalls() > 0; }, guardMs));
        f.grid->closeExpandedClip();
        EXPECT_GT(footage.disk.stalledCalls(), 0);
        EXPECT_FALSE(f.clip(0).isMissing);
    }
    EXPECT_EQ(footage.disk.callsOnWindowThread(), testCalls) << "the window's thread called on the clip's file";
    footage.disk.answer();
    EXPECT_TRUE(DetachedThreads::waitUntilNone(guardMs));
}

TEST(GridDisk, AClipWhoseDiskIsPulledOutUnderItsPlayerGoesOfflineAtOnceWithItsDecisions)
{
    DiskFootage footage;
    Clip clip = probedClip(footage.path);
    clip.rating = 4;
    GridFixture f({clip});
    f.grid->expandClip(f.clip(0));
    PlayerView *view = f.grid->playerView();
    ASSERT_TRUE(view && QTest::qWaitFor([&] { return view->player() && view->player()->isReadyForDisplay(); }, guardMs));
    footage.disk.fail(ENOTCONN);
    view->dragTimeline(0.9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.clip(0).isMissing; }, guardMs));
    EXPECT_EQ(f.clip(0).rating, 4);
    EXPECT_TRUE(f.card(0)->inputs().clip.isMissing);
    // The player says why, also when another reader of the file (the card's
    // poster or peaks) found it gone first.
    QMessageBox *alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (alert = f.grid->window()->findChild<QMessageBox *>(QStringLiteral("fileLostAlert"))) != nullptr; }, guardMs));
    alert->close();
    f.grid->closeExpandedClip();
    EXPECT_TRUE(DetachedThreads::waitUntilNone(guardMs));
}

// Cards tell what the player tells: a poster waiting in line behind decodes
// whose reads the disk holds says that it waits, and so does the keyboard
// shuttle on a card while its reads are held (claiming no speed); once the
// disk answers the shuttle plays on from the frame where it stood, without
// jumping ahead by the stall.
TEST(GridDisk, CardsSayTheyWaitForTheDiskAsThePlayerDoesAndTheShuttleDoesNotJump)
{
    ShuttleController::carriedSpeedIndex.reset();
    DiskFootage footage;
    QList<Clip> clips{probedClip(footage.path)};
    for (int i = 1; i <= ThumbnailGenerator::decodeSlots; ++i)
        clips << probedClip(TestMedia::copyTo(QStringLiteral("pattern_1080p30.mp4"), footage.dir.path(), QStringLiteral("c%1.mp4").arg(i)));
    {
        // Decodes that keep their slots while the disk holds their reads:
        // one poster more than there are slots waits in line behind them.
        ThumbnailGenerator generator(&ThumbnailGenerator::decodePoster);
        footage.disk.stall();
        GridFixture f(clips, GridEngines{&generator, nullptr, nullptr, nullptr});
        ASSERT_TRUE(QTest::qWaitFor([&] { return footage.disk.stalledCalls() == ThumbnailGenerator::decodeSlots; }, guardMs));
        for (int i = 0; i < clips.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(f.card(i), nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return f.card(i)->isPosterWaitingOnDisk(); }, guardMs));
        }
        footage.disk.answer();
        for (int i = 0; i < clips.size(); ++i) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !f.card(i)->posterImage().isNull(); }, guardMs));
            EXPECT_FALSE(f.card(i)->isPosterWaitingOnDisk());
        }
    }

    {
        ScrubPlayerPool pool;
        GridFixture f({clips.first()}, GridEngines{nullptr, &pool, nullptr, nullptr});
        ASSERT_EQ(f.grid->gridScrubClipID(), clips.first().id);
        std::shared_ptr<VideoPlayer> player = f.grid->gridScrubPlayer();
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(pressKey(f.grid.get(), Qt::Key_L, QStringLiteral("l")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->currentFrameTime() >= 0.3; }, guardMs));
        footage.disk.stall();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.card(0)->isShuttleWaitingOnDisk(); }, guardMs));
        EXPECT_EQ(f.grid->gridShuttle()->playbackDirection(), 1); // still playing, as far as the user asked
        const double stoodAt = player->currentFrameTime();
        QTest::qWait(2000); // the disk holds the reads a while longer
        EXPECT_EQ(player->currentFrameTime(), stoodAt);
        QList<double> shown{stoodAt};
        QObject::connect(player.get(), &VideoPlayer::frameReady, f.grid.get(), [&] { shown << player->currentFrameTime(); });
        footage.disk.answer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() > 15 || player->rate() == 0; }, guardMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.card(0)->isShuttleWaitingOnDisk(); }, guardMs));
        for (qsizetype i = 1; i < shown.size(); ++i)
            EXPECT_LT(shown[i] - shown[i - 1], 1.0) << "jumped from " << shown[i - 1] << " to " << shown[i];
        f.grid->stopGridScrub();
        EXPECT_FALSE(player->isWaitingForDisk());
    }
    EXPECT_TRUE(DetachedThreads::waitUntilNone(guardMs));
}

// The generator's own decodes on a disk that does not answer: those that
// hold a slot, those whose slow opening gave it back and the posters in
// line behind them all say so, on every card in view, whichever call on
// the file the disk holds first.
TEST(GridDisk, EveryCardInViewWhosePosterWaitsOnTheDiskSaysSo)
{
    DiskFootage footage;
    QList<Clip> clips{probedClip(footage.path)};
    for (int i = 1; i < 12; ++i)
        clips << probedClip(TestMedia::copyTo(QStringLiteral("pattern_1080p30.mp4"), footage.dir.path(), QStringLiteral("c%1.mp4").arg(i)));
    {
        ThumbnailGenerator generator;
        footage.disk.stall();
        GridFixture f(clips, GridEngines{&generator, nullptr, nullptr, nullptr});
        int inView = 0;
        for (int i = 0; i < clips.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(f.card(i), nullptr);
            if (!f.grid->viewport()->rect().intersects(f.card(i)->geometry()))
                continue;
            ++inView;
            EXPECT_TRUE(QTest::qWaitFor([&] { return f.card(i)->isPosterWaitingOnDisk(); }, guardMs));
        }
        EXPECT_GT(inView, ThumbnailGenerator::decodeSlots + ThumbnailGenerator::maxSlowOpens / 2);
        footage.disk.answer();
        for (int i = 0; i < inView; ++i)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !f.card(i)->isPosterWaitingOnDisk(); }, guardMs));
    }
    EXPECT_TRUE(DetachedThreads::waitUntilNone(guardMs));
}
