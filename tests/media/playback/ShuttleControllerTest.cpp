/*
 * Tests a ShuttleController attached to a real VideoPlayer on test clips. They check the rate,
 * direction and speed index it sets as keys are pressed, and its reverse play, which steps back
 * through timed seeks while the player's rate stays 0. They also check the static carried speed
 * handed to the next clip, and how it behaves when detached or destroyed. Each test builds its own
 * shuttle and a muted player, waiting until a frame is ready. Tests that touch the static carried
 * speed clear it on both ends, so no other test sees a leftover value.
 */
#include "media/playback/ShuttleController.h"
#include "media/playback/VideoPlayer.h"
#include "support/TestMedia.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// qWaitFor returns as soon as its condition holds, so this long ceiling only costs time when a
// wait fails.
constexpr int waitMs = 30000;

// EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
// void.
std::shared_ptr<VideoPlayer> readyPlayer(const QString &name = QStringLiteral("counter.mp4"))
{
    auto player = std::make_shared<VideoPlayer>(TestMedia::path(name));
    player->setMuted(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->isReadyForDisplay(); }, waitMs));
    return player;
}

// Clears the static in the constructor and destructor, so a failed assertion that leaves the test
// early still leaves the static empty.
struct CarriedReset
{
    CarriedReset() { ShuttleController::carriedSpeedIndex.reset(); }
    ~CarriedReset() { ShuttleController::carriedSpeedIndex.reset(); }
};
} // namespace

TEST(ShuttleController, ForwardDoublesUpTo8AndKStops)
{
    ShuttleController shuttle;
    const auto player = readyPlayer();
    shuttle.attach(player, 10.0, 30.0);
    EXPECT_EQ(player->rate(), 0); // attaching neither starts nor pauses
    std::vector<double> rates;
    for (int i = 0; i < 5; ++i) {
        shuttle.shuttleForward();
        rates.push_back(player->rate());
    }
    // Each forward press doubles the rate, 1, 2, 4, 8; the fifth press stays at 8, the highest
    // speed.
    EXPECT_EQ(rates, (std::vector<double>{1, 2, 4, 8, 8}));
    EXPECT_TRUE(shuttle.isPlaying());
    EXPECT_EQ(shuttle.playbackDirection(), 1);
    // Index 3 is the 8x step: the rate is 2 raised to the index.
    EXPECT_EQ(shuttle.speedIndex(), 3);

    shuttle.shuttleStop();
    EXPECT_EQ(player->rate(), 0);
    EXPECT_FALSE(shuttle.isPlaying());
    EXPECT_EQ(shuttle.playbackDirection(), 0);
    EXPECT_EQ(shuttle.speedIndex(), 0);
}

TEST(ShuttleController, SwitchingDirectionStartsAt1x)
{
    ShuttleController shuttle;
    const auto player = readyPlayer();
    shuttle.attach(player, 10.0, 30.0);
    bool done = false;
    // Starting at 8 s leaves room to step back, so the start of the clip cannot stop the reverse
    // play during the checks below.
    player->seek(8.0, [&](bool) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, waitMs));
    shuttle.shuttleForward();
    shuttle.shuttleForward();
    shuttle.shuttleReverse(); // pauses and goes backward at 1x
    // Reverse play leaves the player paused and moves it by seeks, so its rate is 0 here.
    EXPECT_EQ(player->rate(), 0);
    EXPECT_EQ(shuttle.playbackDirection(), -1);
    EXPECT_EQ(shuttle.speedIndex(), 0);
    shuttle.shuttleReverse();
    EXPECT_EQ(shuttle.speedIndex(), 1);
    shuttle.shuttleForward(); // stops the reverse stepping, forward at 1x
    EXPECT_EQ(shuttle.playbackDirection(), 1);
    EXPECT_EQ(shuttle.speedIndex(), 0);
    EXPECT_EQ(player->rate(), 1);
    shuttle.shuttleStop();
}

TEST(ShuttleController, ReversePlayStepsBackAndStopsAtTheStart)
{
    ShuttleController shuttle;
    const auto player = readyPlayer();
    bool done = false;
    // At 0.05 s, less than two frames at 30 fps in: the first tick lands at about 0.0167 s, and
    // the next would go below 0, so the shuttle lands on 0 and stops.
    player->seek(0.05, [&](bool) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, waitMs));
    shuttle.attach(player, 10.0, 30.0);
    // The spy starts after attach, so its first recorded value is the first reverse tick.
    QSignalSpy times(&shuttle, &ShuttleController::currentTimeChanged);
    shuttle.shuttleReverse();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shuttle.isPlaying(); }, waitMs));
    // First tick to 0.05 - 1/30, then the start: time 0 and stopped.
    ASSERT_GE(times.count(), 2);
    EXPECT_NEAR(times.first().first().toDouble(), 0.05 - 1.0 / 30, 1e-9);
    EXPECT_DOUBLE_EQ(shuttle.currentTime(), 0);
    EXPECT_EQ(shuttle.playbackDirection(), 0);
    EXPECT_EQ(shuttle.speedIndex(), 0);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0);
}

TEST(ShuttleController, ReversePlayAtSpeedMovesBackThroughTheClip)
{
    ShuttleController shuttle;
    const auto player = readyPlayer();
    bool done = false;
    player->seek(3.0, [&](bool) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, waitMs));
    shuttle.attach(player, 10.0, 0.0); // unknown frame rate counts as 30
    EXPECT_DOUBLE_EQ(shuttle.frameRate(), 30.0);
    QSignalSpy times(&shuttle, &ShuttleController::currentTimeChanged);
    shuttle.shuttleReverse();
    shuttle.shuttleReverse();
    shuttle.shuttleReverse();
    shuttle.shuttleReverse(); // 8x: 8/30 s per tick
    EXPECT_EQ(shuttle.speedIndex(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shuttle.isPlaying(); }, waitMs));
    EXPECT_DOUBLE_EQ(shuttle.currentTime(), 0);
    // The shuttle ran back from 3 s in steps of 8/30 s, never forward.
    ASSERT_GE(times.count(), 2);
    // With 8 frames a tick at 30 fps, the first tick lands at 3 - 0.2667 = 2.7333 s.
    EXPECT_NEAR(times.first().first().toDouble(), 3.0 - 8.0 / 30, 1e-9);
    for (qsizetype i = 1; i < times.count(); ++i)
        EXPECT_LE(times[i].first().toDouble(), times[i - 1].first().toDouble());
    EXPECT_DOUBLE_EQ(times.last().first().toDouble(), 0);
    // The seek to the start is asynchronous: a busy decoder may still show an
    // earlier frame when the shuttle stops. Its frame is on show once it lands.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->isSeeking(); }, waitMs));
    EXPECT_DOUBLE_EQ(shuttle.currentTime(), 0);
    EXPECT_LT(player->currentFrameTime(), 0.2);
}

TEST(ShuttleController, CarriedSpeedStartsTheNextClipAtThatSpeedOnce)
{
    CarriedReset reset;
    ShuttleController shuttle;
    // Set before any player is attached; without a player, resumeCarriedSpeed must leave the value
    // for later.
    ShuttleController::carriedSpeedIndex = 2;
    shuttle.resumeCarriedSpeed(); // no player: the value stays
    EXPECT_EQ(ShuttleController::carriedSpeedIndex, 2);

    const auto player = readyPlayer();
    shuttle.attach(player, 10.0, 30.0);
    shuttle.resumeCarriedSpeed();
    EXPECT_FALSE(ShuttleController::carriedSpeedIndex.has_value());
    // Index 2 resumes forward at 4x and clears the static, so it applies only once.
    EXPECT_EQ(player->rate(), 4);
    EXPECT_EQ(shuttle.playbackDirection(), 1);
    EXPECT_EQ(shuttle.speedIndex(), 2);
    EXPECT_TRUE(shuttle.isPlaying());

    // A second attach without a carried speed opens stopped.
    const auto next = readyPlayer(QStringLiteral("clip.mkv"));
    // Attaching a new player detaches the first one and stops it.
    shuttle.attach(next, 1.0, 30.0);
    shuttle.resumeCarriedSpeed();
    EXPECT_EQ(next->rate(), 0);
    EXPECT_FALSE(shuttle.isPlaying());
    EXPECT_EQ(player->rate(), 0); // detaching stopped the first player
}

TEST(ShuttleController, DetachedOperationsAreHarmless)
{
    ShuttleController shuttle;
    // With no player attached, every shuttle key leaves the controller stopped with direction 0.
    shuttle.shuttleForward();
    shuttle.shuttleReverse();
    EXPECT_FALSE(shuttle.isPlaying());
    shuttle.shuttleStop();
    EXPECT_EQ(shuttle.playbackDirection(), 0);
    EXPECT_EQ(shuttle.player(), nullptr);

    const auto player = readyPlayer();
    shuttle.attach(player, 10.0, 25.0);
    shuttle.setCurrentTime(4.0);
    shuttle.detach();
    EXPECT_EQ(shuttle.player(), nullptr);
    // Detaching resets duration and time to 0.
    EXPECT_DOUBLE_EQ(shuttle.duration(), 0);
    EXPECT_DOUBLE_EQ(shuttle.currentTime(), 0);
    EXPECT_DOUBLE_EQ(shuttle.frameRate(), 25.0); // kept until the next attach
}

TEST(ShuttleController, ADestroyedShuttleLeavesThePlayerAlone)
{
    const auto player = readyPlayer();
    {
        ShuttleController shuttle;
        shuttle.attach(player, 10.0, 30.0);
        // The shuttle is destroyed while stepping back.
        shuttle.shuttleReverse();
    }
    QTest::qWait(100);
    bool done = false;
    player->seek(2.0, [&](bool) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, waitMs));
    // The seek lands at 2 s and stays there, so no tick from the destroyed shuttle moved the
    // player afterwards.
    EXPECT_NEAR(player->currentTime(), 2.0, 1e-9);
}
