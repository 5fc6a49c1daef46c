// Reading nobody waits for (a card's sound peaks, a loudness run whose sheet
// was closed) gives the disk to the reads the user waits for: it stands
// still while one is in flight, at the idle I/O priority, and still reads
// each file once.
#include "audiotriage/LoudnessQueue.h"
#include "media/base/ForegroundReads.h"
#include "media/base/IdleIoPriority.h"
#include "media/sound/WaveformCache.h"
#include "support/TestMedia.h"

#include <QFuture>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

// Long enough for a reader that does not stand still to be done by then.
constexpr int standingStillMs = 1500;

int ioClass(int priority)
{
    return priority < 0 ? -1 : priority >> IdleIoPriority::classShift;
}

} // namespace

TEST(BackgroundReading, StandsStillWhileAForegroundReadWaitsAtIdlePriorityAndReadsEachFileOnce)
{
    const QString burst = TestMedia::path(QStringLiteral("burst.mp4"));

    // The priority is the thread's own, and comes back as it was.
    std::thread([] {
        const int before = IdleIoPriority::currentThreadPriority();
        {
            const IdleIoPriority idle;
            if (!idle.isIdle())
                return; // a kernel that refuses the call: nothing changed
            EXPECT_EQ(ioClass(IdleIoPriority::currentThreadPriority()), IdleIoPriority::idleClass);
        }
        EXPECT_EQ(IdleIoPriority::currentThreadPriority(), before);
    }).join();

    // The wait point lets go once no token lives, after the quiet.
    {
        std::optional<ForegroundReads::Token> token(std::in_place);
        EXPECT_EQ(ForegroundReads::inFlight(), 1);
        std::atomic_bool waited{false}, cancel{false};
        std::thread background([&] { waited = ForegroundReads::waitForQuiet(&cancel); });
        QTest::qWait(100);
        token.reset();
        background.join();
        EXPECT_TRUE(waited);
        EXPECT_EQ(ForegroundReads::inFlight(), 0);
        // A cancelled reader does not wait at all.
        const ForegroundReads::Token again;
        cancel = true;
        EXPECT_FALSE(ForegroundReads::waitForQuiet(&cancel));
    }

    // The cards' peaks: nothing comes while a poster is being made; then the
    // same peaks as an attended read, from one read of the file.
    const std::optional<QList<float>> attended = WaveformCache::extractAmplitudes(burst, 500);
    ASSERT_TRUE(attended.has_value());
    {
        WaveformCache cache;
        std::optional<QList<AudioPeak>> peaks;
        std::optional<ForegroundReads::Token> poster(std::in_place);
        cache.peaks(burst, nullptr, [&](const QList<AudioPeak> &p) { peaks = p; });
        QTest::qWait(standingStillMs);
        EXPECT_FALSE(peaks.has_value()) << "the peaks were read while a poster waited";
        EXPECT_TRUE(cache.isAnalysing(burst));
        poster.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return peaks.has_value(); }, 30000));
        EXPECT_EQ(*peaks, WaveformCache::detectPeaks(*attended, 3));
        EXPECT_EQ(cache.analysesStarted(), 1);
    }

    // The loudness run: it stands still only while no sheet watches it.
    struct Case
    {
        const char *name;
        bool watched;
    };
    for (const Case &c : {Case{"unattended", false}, Case{"watched", true}}) {
        SCOPED_TRACE(c.name);
        LoudnessQueue queue;
        std::optional<LoudnessQueue::Watch> watch;
        if (c.watched)
            watch.emplace(queue);
        std::optional<ForegroundReads::Token> player(std::in_place);
        QFuture<LoudnessAnalysis::Result> measured = queue.measure(QUuid::createUuid(), burst);
        if (c.watched) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return measured.isFinished(); }, 30000));
        } else {
            QTest::qWait(standingStillMs);
            EXPECT_FALSE(measured.isFinished()) << "an unattended run read while the player waited";
            player.reset();
            ASSERT_TRUE(QTest::qWaitFor([&] { return measured.isFinished(); }, 30000));
        }
        EXPECT_EQ(measured.result().outcome, LoudnessAnalysis::Outcome::Measured);
        EXPECT_GT(measured.result().metrics.maxRMS, 0.1f);
    }
}
