// Reading nobody waits for (a card's sound peaks, a loudness run whose sheet
// was closed) stands still while a read the user waits for is in flight, at
// the idle I/O priority, and still reads each file once.
#include "audiotriage/LoudnessQueue.h"
#include "media/base/ForegroundReads.h"
#include "media/sound/WaveformCache.h"
#include "support/TestMedia.h"

#include <QTest>
#include <gtest/gtest.h>

#include <thread>

TEST(BackgroundReading, StandsStillWhileAForegroundReadWaitsAtIdlePriorityAndReadsEachFileOnce)
{
    // Long enough for a reader that does not stand still to be done by then.
    constexpr int standingStillMs = 1500;
    const QString burst = TestMedia::path(QStringLiteral("burst.mp4"));

    std::thread([] {
        const int before = IdleIoPriority::currentThreadPriority();
        if (const IdleIoPriority idle; idle.isIdle()) { // unless the kernel refuses it
            EXPECT_EQ(IdleIoPriority::currentThreadPriority() >> IdleIoPriority::classShift, IdleIoPriority::idleClass);
        }
        EXPECT_EQ(IdleIoPriority::currentThreadPriority(), before) << "the thread's own priority comes back";
    }).join();

    // The cards' peaks: none while a poster is made, then an attended read's.
    const std::optional<QList<float>> attended = WaveformCache::extractAmplitudes(burst, 500);
    ASSERT_TRUE(attended.has_value());
    WaveformCache cache;
    std::optional<QList<AudioPeak>> peaks;
    std::optional<ForegroundReads::Token> poster(std::in_place);
    cache.peaks(burst, nullptr, [&](const QList<AudioPeak> &p) { peaks = p; });
    QTest::qWait(standingStillMs);
    EXPECT_FALSE(peaks.has_value()) << "the peaks were read while a poster waited";
    poster.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return peaks.has_value(); }, 30000));
    EXPECT_EQ(*peaks, WaveformCache::detectPeaks(*attended, 3));
    EXPECT_EQ(cache.analysesStarted(), 1);

    // The loudness run stands still only while no sheet watches it.
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "watched" : "unattended");
        LoudnessQueue queue;
        std::optional<LoudnessQueue::Watch> watch;
        if (watched)
            watch.emplace(queue);
        std::optional<ForegroundReads::Token> player(std::in_place);
        QFuture<LoudnessAnalysis::Result> measured = queue.measure(QUuid::createUuid(), burst);
        if (!watched) {
            QTest::qWait(standingStillMs);
            EXPECT_FALSE(measured.isFinished()) << "an unattended run read while the player waited";
            player.reset();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return measured.isFinished(); }, 30000));
        EXPECT_EQ(measured.result().outcome, LoudnessAnalysis::Outcome::Measured);
        EXPECT_GT(measured.result().metrics.maxRMS, 0.1f);
    }
}
