// The grid on a disk that stalls or is pulled out tells the truth: a card
// whose poster waits on the disk says so, and a clip whose file or disk a
// read found gone is offline in the grid at once.
#include "GridTestSupport.h"

#include "media/base/DetachedThreads.h"
#include "media/posters/ThumbnailGenerator.h"
#include "media/playback/VideoPlayer.h"
#include "media/ui/PlayerView.h"
#include "support/StallingDisk.h"
#include "support/TestMedia.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

TEST(GridDisk, CardsSayTheirPosterWaitsOnTheDiskAndAClipWhoseDiskIsPulledGoesOfflineAtOnce)
{
    QTemporaryDir footage;
    const QString path = TestMedia::copyTo(QStringLiteral("pattern_1080p30.mp4"), footage.path());
    StallingDisk disk(footage.path());
    ThumbnailGenerator generator;
    Clip clip = probedClip(path); // the test's own reads, on its thread
    const int testCalls = disk.callsOnWindowThread();

    // The poster of a disk that does not answer: the card says it waits,
    // and stops saying so once the poster came.
    disk.stall();
    {
        GridFixture f({clip}, GridEngines{&generator, nullptr, nullptr, nullptr});
        ASSERT_NE(f.card(0), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.card(0)->isPosterWaitingOnDisk(); }, StallingDisk::guardMs));
        disk.answer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.card(0)->posterImage().isNull(); }, StallingDisk::guardMs));
        EXPECT_FALSE(f.card(0)->isPosterWaitingOnDisk());
        EXPECT_EQ(disk.callsOnWindowThread(), testCalls) << "the window's thread called on the clip's file";
    }

    // The player's read finds the disk pulled out: the clip is offline in
    // the grid at once, with its decisions, and the player says why.
    {
        clip.rating = 4;
        GridFixture f({clip}, GridEngines{&generator, nullptr, nullptr, nullptr});
        f.grid->expandClip(f.clip(0));
        PlayerView *view = f.grid->playerView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->player() && view->player()->isReadyForDisplay(); }, StallingDisk::guardMs));
        disk.fail(ENOTCONN);
        view->dragTimeline(0.9);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.clip(0).isMissing; }, StallingDisk::guardMs));
        EXPECT_EQ(f.clip(0).rating, 4);
        EXPECT_TRUE(f.card(0)->inputs().clip.isMissing);
        auto *alert = f.grid->window()->findChild<QMessageBox *>(QStringLiteral("fileLostAlert"));
        ASSERT_NE(alert, nullptr);
        alert->close();
        f.grid->closeExpandedClip();
    }
    disk.answer();
    EXPECT_TRUE(DetachedThreads::waitUntilNone(StallingDisk::guardMs));
}
