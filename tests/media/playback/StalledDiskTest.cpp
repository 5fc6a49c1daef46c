// A disk that stops answering or is pulled out under a player or a poster:
// their owners never wait for a read the disk holds (the full player's
// closing is tested through the grid that opens it), and a read that finds
// the file or its disk gone stops the player with that, never with an end
// of the clip or a seek that seemed to work.
#include "media/base/DetachedThreads.h"
#include "media/base/ForegroundReads.h"
#include "media/playback/ScrubPlayerPool.h"
#include "media/posters/ThumbnailGenerator.h"
#include "media/sound/WaveformCache.h"
#include "support/PlayerWaits.h"
#include "support/StallingDisk.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace {

constexpr int guardMs = StallingDisk::guardMs;
const QSize frameSize(320, 180);

} // namespace

// A reader whose read the disk holds is let go by its owner: the owner goes
// on at once, the thread let go is counted (the end of the process knows of
// it), and nobody waits for that read any more, so background reading of a
// healthy disk goes on meanwhile, not once the stalled disk answers.
TEST(StalledDisk, ClosingAReaderWhoseReadTheDiskHoldsNeverWaitsForItNorHoldsUpBackgroundReading)
{
    struct Case
    {
        const char *name;
        // Starts a reader for the screen whose read the disk holds; gives
        // back what owns it.
        std::function<std::shared_ptr<void>(DiskFootage &)> start;
    };
    const Case cases[] = {
        {"the full player",
         [](DiskFootage &footage) -> std::shared_ptr<void> {
             std::shared_ptr<VideoPlayer> player = PlayerWaits::readyPlayer(footage.path, VideoPlayer::Options::fullPlayer(), frameSize);
             footage.disk.stall();
             player->seek(3.5);
             EXPECT_TRUE(QTest::qWaitFor([&] { return player->isWaitingForDisk(); }, guardMs));
             return player;
         }},
        {"the scrub players' pool",
         [](DiskFootage &footage) -> std::shared_ptr<void> {
             auto pool = std::make_shared<ScrubPlayerPool>();
             std::shared_ptr<VideoPlayer> player = pool->player(footage.path);
             EXPECT_TRUE(QTest::qWaitFor([&] { return player->isReadyForDisplay(); }, guardMs));
             footage.disk.stall();
             pool->seek(player, 3.5);
             EXPECT_TRUE(QTest::qWaitFor([&] { return footage.disk.stalledCalls() > 0; }, guardMs));
             return pool;
         }},
        {"the poster generator",
         [](DiskFootage &footage) -> std::shared_ptr<void> {
             auto generator = std::make_shared<ThumbnailGenerator>();
             footage.disk.stall();
             generator->thumbnail(footage.path, 2.0, QSize(480, 270));
             EXPECT_TRUE(QTest::qWaitFor([&] { return generator->isWaitingOnDisk(footage.path); }, guardMs));
             return generator;
         }},
    };
    // Sound peaks of a clip on a healthy disk: background reading.
    const QString healthy = TestMedia::path(QStringLiteral("audioonly.mp4"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DiskFootage footage;
        std::shared_ptr<void> owner = c.start(footage);
        ASSERT_GT(footage.disk.stalledCalls(), 0);
        EXPECT_GT(ForegroundReads::inFlight(), 0); // waited for while its owner lives
        // A call the owner waited for would have ended by the disk's guard.
        owner.reset();
        EXPECT_GT(footage.disk.stalledCalls(), 0);
        EXPECT_GT(DetachedThreads::running(), 0);
        EXPECT_EQ(ForegroundReads::inFlight(), 0);
        EXPECT_TRUE(WaveformCache::extractAmplitudes(healthy, 100, nullptr, WaveformCache::Reading::Background).has_value());
        // Once the disk answers, what was let go ends by itself, out of the
        // disk before the disk goes.
        footage.disk.answer();
        EXPECT_TRUE(DetachedThreads::waitUntilNone(guardMs));
        EXPECT_EQ(footage.disk.stalledCalls(), 0);
    }
}

TEST(StalledDisk, APlayerStopsWhenTheFileOrItsDiskIsGone)
{
    // Gone: each error that means the file or its volume went away, on a
    // seek and while playing; an error that does not mean that is no loss.
    struct Case
    {
        int error;
        bool playing;
        bool lost;
    };
    const Case cases[] = {{ENOTCONN, false, true}, {EIO, true, true},     {ENOENT, false, true},
                          {ENODEV, true, true},    {ESTALE, false, true}, {EACCES, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        DiskFootage footage;
        auto player = PlayerWaits::readyPlayer(footage.path, VideoPlayer::Options::fullPlayer(), frameSize);
        ASSERT_TRUE(PlayerWaits::seekAndWait(*player, 0.5));
        const double shown = player->currentFrameTime();
        QSignalSpy lost(player.get(), &VideoPlayer::fileLost);
        QSignalSpy ended(player.get(), &VideoPlayer::reachedEnd);
        footage.disk.fail(c.error);
        bool done = false;
        bool finished = true;
        if (c.playing)
            player->play();
        else
            player->seek(3.5, [&](bool ok) { done = true, finished = ok; });
        if (!c.lost) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, guardMs));
            EXPECT_EQ(lost.count(), 0);
            EXPECT_TRUE(player->hasItem());
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return lost.count() > 0; }, guardMs));
        QCoreApplication::processEvents();
        EXPECT_EQ(lost.count(), 1);
        EXPECT_EQ(lost.at(0).at(0).toInt(), c.error);
        EXPECT_EQ(ended.count(), 0) << "a pulled disk is no end of the clip";
        if (!c.playing) {
            EXPECT_TRUE(done);
            EXPECT_FALSE(finished);
        }
        // Stopped where the picture stands, for good.
        EXPECT_FALSE(player->hasItem());
        EXPECT_EQ(player->rate(), 0);
        EXPECT_FALSE(player->currentFrame().isNull());
        EXPECT_GE(player->currentTime(), shown);
        EXPECT_LT(player->currentTime(), 3.0);
        EXPECT_FALSE(PlayerWaits::seekAndWait(*player, 1.0));
    }
    EXPECT_TRUE(DetachedThreads::waitUntilNone(guardMs));
}
