/*
 * Tests the poster maker and its cache. Most tests build the generator around a gated decode
 * function whose decodes block until released, so they can watch how identical requests share one
 * decode, how many decodes run at once, in what order queued requests start, what is cached, and
 * how withdrawal and shutdown end requests. The fixture opens the gate before destroying the
 * generator so blocked decodes can return. The remaining tests use the real decoder on media files
 * to check the chosen frame, its fitted size, the thread count and the pool of opened files.
 */
#include "media/picture/FFmpegFrameConverter.h"
#include "media/decode/FFmpegVideoDecoder.h"
#include "media/posters/PosterCache.h"
#include "media/posters/ThumbnailGenerator.h"
#include "support/TestMedia.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// A decoder whose decodes wait until the test lets them finish, so that the
// order and sharing of decodes can be watched. Its posters are the fit of a
// portrait 1080x1920 frame into the requested size.
class GatedDecoder
{
public:
    // Records the request and raises the running count and its peak under the lock, then notifies
    // so that waitForStarted can count it. It then blocks until openAll or a release of this path.
    // Released paths are never cleared, so once released, every later decode of that path passes
    // at once. A path marked failing gives a null image. Otherwise the poster is the fit of
    // m_sourceSize into maxSize; with the default 1080x1920 into 480x270 that is 152x270.
    QImage decode(const QString &path, double seconds, QSize maxSize)
    {
        std::unique_lock lock(m_mutex);
        m_started.append(path);
        m_times.append(seconds);
        ++m_running;
        m_maxRunning = std::max(m_maxRunning, m_running);
        m_changed.notify_all();
        while (!m_openAll && !m_released.contains(path))
            m_changed.wait(lock);
        // Decremented after the wait, so m_maxRunning counts every decode that was inside this
        // method at the same time, blocked or not.
        --m_running;
        if (m_failing.contains(path))
            return {};
        // The lock is still held here, so building the image is serialised across threads; this
        // only affects timing, not results.
        QImage poster(FFmpegFrameConverter::fitSize(m_sourceSize, maxSize), QImage::Format_RGB32);
        poster.fill(Qt::darkGreen);
        return poster;
    }
    ThumbnailGenerator::DecodeFunction function()
    {
        // Captures this, so the decoder must outlive the generator. The fixture declares decoder
        // before generator, so generator is destroyed first.
        return [this](const QString &path, double seconds, QSize maxSize) { return decode(path, seconds, maxSize); };
    }
    // One deadline of 60 s covers the whole loop, so repeated wakeups cannot stretch the wait
    // beyond it. Returns false on timeout, and tests assert on that so they fail rather than hang.
    bool waitForStarted(int count)
    {
        std::unique_lock lock(m_mutex);
        QDeadlineTimer deadline(60000);
        while (m_started.size() < count) {
            if (m_changed.wait_for(lock, deadline.remainingTimeAsDuration()) == std::cv_status::timeout)
                return false;
        }
        return true;
    }
    void release(const QString &path)
    {
        std::unique_lock lock(m_mutex);
        m_released.insert(path);
        m_changed.notify_all();
    }
    void openAll()
    {
        std::unique_lock lock(m_mutex);
        m_openAll = true;
        m_changed.notify_all();
    }
    // Does not notify, because it only changes what a decode returns once it is let through.
    void fail(const QString &path)
    {
        std::unique_lock lock(m_mutex);
        m_failing.insert(path);
    }
    // Read by decode without the lock, so tests set it before requesting any poster.
    void setSourceSize(QSize size) { m_sourceSize = size; }
    QStringList started()
    {
        std::unique_lock lock(m_mutex);
        return m_started;
    }
    QList<double> times()
    {
        std::unique_lock lock(m_mutex);
        return m_times;
    }
    int maxRunning()
    {
        std::unique_lock lock(m_mutex);
        return m_maxRunning;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Paths in the order their decodes entered decode, which is the order the start-order tests
    // compare.
    QStringList m_started;
    // The times decode was actually given, which can differ from the requested time (see
    // EarlyTimesAskForTheFirstFrame).
    QList<double> m_times;
    QSet<QString> m_released;
    QSet<QString> m_failing;
    bool m_openAll = false;
    int m_running = 0;
    int m_maxRunning = 0;
    QSize m_sourceSize{1080, 1920};
};

class ThumbnailGeneratorTest : public ::testing::Test
{
protected:
    // A fresh generator per test around the gated decode function, so no cache or queue carries
    // over between tests.
    void SetUp() override { generator = std::make_unique<ThumbnailGenerator>(decoder.function()); }
    // Opens the gate first because resetting the generator waits for running decodes (see the
    // shutdown test); without it, a test that leaves decodes blocked would hang here.
    void TearDown() override
    {
        decoder.openAll();
        generator.reset();
    }
    // Blocks without running the event loop, so it suits futures but not callbacks, which the
    // tests wait for with QTest::qWaitFor.
    QImage wait(QFuture<QImage> future)
    {
        future.waitForFinished();
        return future.result();
    }
    GatedDecoder decoder;
    std::unique_ptr<ThumbnailGenerator> generator;
    const QSize cardSize{480, 270};
};

QString clip(int n)
{
    // The number is padded to four digits, so clip(7) is "/clips/C0007.mov". These paths only name
    // requests; the gated decoder never opens them.
    return QStringLiteral("/clips/C%1.mov").arg(n, 4, 10, QLatin1Char('0'));
}

} // namespace

// The second request arrives while the first decode is blocked, so it joins it: one poster in
// flight, one decode started, and both futures return the same QImage data (equal cacheKey).
TEST_F(ThumbnailGeneratorTest, IdenticalRequestsShareOneDecode)
{
    QFuture<QImage> first = generator->thumbnail(clip(1), 2.5, cardSize);
    ASSERT_TRUE(decoder.waitForStarted(1));
    QFuture<QImage> second = generator->thumbnail(clip(1), 2.5, cardSize);
    EXPECT_EQ(generator->inFlightCount(), 1);
    decoder.release(clip(1));
    const QImage a = wait(first);
    const QImage b = wait(second);
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    EXPECT_EQ(decoder.started().size(), 1);
    EXPECT_EQ(generator->inFlightCount(), 0);

    // Cached now: answered at once, no decode.
    QFuture<QImage> third = generator->thumbnail(clip(1), 2.5, cardSize);
    // A cached poster comes back as an already finished future, without a decode.
    EXPECT_TRUE(third.isFinished());
    EXPECT_EQ(third.result().cacheKey(), a.cacheKey());
    EXPECT_EQ(decoder.started().size(), 1);

    // Another width is another poster.
    decoder.release(clip(1));
    // The same clip and time at 240x135 is a different key, so it needs a second decode. clip(1)
    // is still released, so that decode does not block.
    EXPECT_FALSE(wait(generator->thumbnail(clip(1), 2.5, QSize(240, 135))).isNull());
    EXPECT_EQ(decoder.started().size(), 2);
}

// Seven requests, four decode slots: clips 0 to 3 start, and each slot that frees goes to the
// oldest waiting request, 4 then 5 then 6.
TEST_F(ThumbnailGeneratorTest, FourDecodesAtATimeInRequestOrder)
{
    QList<QFuture<QImage>> futures;
    for (int i = 0; i < 7; ++i)
        futures.append(generator->thumbnail(clip(i), 1.0, cardSize));
    ASSERT_TRUE(decoder.waitForStarted(4));
    // The first four start at once (in whichever order their threads get there).
    QStringList first = decoder.started();
    first.sort();
    EXPECT_TRUE(first == (QStringList{clip(0), clip(1), clip(2), clip(3)})) << first.join(QLatin1Char(' ')).toStdString();

    decoder.release(clip(2));
    ASSERT_TRUE(decoder.waitForStarted(5));
    EXPECT_EQ(decoder.started().at(4), clip(4));
    decoder.release(clip(0));
    ASSERT_TRUE(decoder.waitForStarted(6));
    EXPECT_EQ(decoder.started().at(5), clip(5));

    decoder.openAll();
    for (const auto &future : futures)
        EXPECT_FALSE(wait(future).isNull());
    EXPECT_EQ(decoder.started().at(6), clip(6));
    // The peak of decodes running at once equals decodeSlots, which shows the limit is four.
    EXPECT_EQ(decoder.maxRunning(), ThumbnailGenerator::decodeSlots);
}

// With the four slots taken by clips 100 to 103, the three sizes of clip(1) queue together. Each
// still gets its own decode and fit. For 1080x1920, 480x270 gives a height scale of 270/1920, so
// the width is 151.875, rounded to 152. 240x135 gives 75.9, rounded to 76. 480x800 gives exactly
// 450x800.
TEST_F(ThumbnailGeneratorTest, WaitingRequestsRenderAtTheirOwnSize)
{
    // Fill the slots so that the requests below wait together.
    for (int i = 0; i < 4; ++i)
        generator->thumbnail(clip(100 + i), 0, cardSize);
    ASSERT_TRUE(decoder.waitForStarted(4));
    QFuture<QImage> card = generator->thumbnail(clip(1), 3.0, cardSize);
    QFuture<QImage> small = generator->thumbnail(clip(1), 3.0, QSize(240, 135));
    QFuture<QImage> tall = generator->thumbnail(clip(1), 3.0, QSize(480, 800));
    decoder.openAll();
    EXPECT_EQ(wait(card).size(), QSize(152, 270));
    EXPECT_EQ(wait(small).size(), QSize(76, 135));
    EXPECT_EQ(wait(tall).size(), QSize(450, 800));

    // And each is cached under its own request.
    const int decodes = int(decoder.started().size());
    EXPECT_EQ(wait(generator->thumbnail(clip(1), 3.0, cardSize)).size(), QSize(152, 270));
    EXPECT_EQ(wait(generator->thumbnail(clip(1), 3.0, QSize(240, 135))).size(), QSize(76, 135));
    EXPECT_EQ(wait(generator->thumbnail(clip(1), 3.0, QSize(480, 800))).size(), QSize(450, 800));
    // Repeating the three requests starts no decode, so each size was cached under its own key.
    EXPECT_EQ(decoder.started().size(), decodes);
}

// A null result is neither cached nor left in flight, so the repeat request decodes again: two
// starts in all.
TEST_F(ThumbnailGeneratorTest, FailedDecodeIsNotCachedAndTriesAgain)
{
    decoder.fail(clip(7));
    decoder.openAll();
    EXPECT_TRUE(wait(generator->thumbnail(clip(7), 1.0, cardSize)).isNull());
    EXPECT_EQ(generator->inFlightCount(), 0);
    EXPECT_EQ(generator->cachedCount(), 0);
    EXPECT_TRUE(wait(generator->thumbnail(clip(7), 1.0, cardSize)).isNull());
    EXPECT_EQ(decoder.started().size(), 2);
}

// Times of 0 and below are sent to the decoder as 0.01, yet their keys differ because the key
// keeps the requested time; hence two decodes.
TEST_F(ThumbnailGeneratorTest, EarlyTimesAskForTheFirstFrame)
{
    decoder.openAll();
    wait(generator->thumbnail(clip(1), 0, cardSize));
    wait(generator->thumbnail(clip(1), -1, cardSize));
    ASSERT_EQ(decoder.times().size(), 2); // two keys: "0.00" and "-1.00"
    EXPECT_DOUBLE_EQ(decoder.times().at(0), 0.01);
    EXPECT_DOUBLE_EQ(decoder.times().at(1), 0.01);
    // The key is the path, the time with two decimals, then width x height, joined by underscores.
    EXPECT_EQ(ThumbnailGenerator::posterKey(QStringLiteral("/clips/A001.mov"), 2.5, QSize(480, 270)),
              QStringLiteral("/clips/A001.mov_2.50_480x270"));
    EXPECT_EQ(ThumbnailGenerator::posterKey(QStringLiteral("/clips/A001.mov"), 0, QSize(480, 270)),
              QStringLiteral("/clips/A001.mov_0.00_480x270"));
}

// A 16x9 source keeps each poster tiny, so only the count limit evicts here. maxCacheSize + 1
// posters push out clip 0. The hit on clip 1 makes it the most recent, so re-inserting clip 0
// evicts clip 2 instead.
TEST_F(ThumbnailGeneratorTest, CacheKeepsTheMostRecentlyUsedByCount)
{
    decoder.openAll();
    decoder.setSourceSize(QSize(16, 9));
    for (int i = 0; i <= ThumbnailGenerator::maxCacheSize; ++i)
        wait(generator->thumbnail(clip(i), 1.0, cardSize));
    EXPECT_EQ(generator->cachedCount(), ThumbnailGenerator::maxCacheSize);
    const qsizetype decodes = decoder.started().size();
    wait(generator->thumbnail(clip(1), 1.0, cardSize)); // a hit: now the most recent
    EXPECT_EQ(decoder.started().size(), decodes);
    wait(generator->thumbnail(clip(0), 1.0, cardSize)); // evicted by the last one
    EXPECT_EQ(decoder.started().size(), decodes + 1);
    wait(generator->thumbnail(clip(1), 1.0, cardSize)); // survived the eviction of clip 2
    EXPECT_EQ(decoder.started().size(), decodes + 1);
}

// Each 1920x1080 RGB32 poster is 1920 x 1080 x 4 = 8,294,400 bytes, so the byte limit, not the
// count, stops the cache short of 40.
TEST_F(ThumbnailGeneratorTest, CacheIsBoundedByBytes)
{
    decoder.openAll();
    decoder.setSourceSize(QSize(1920, 1080)); // about 8 MB each
    for (int i = 0; i < 40; ++i)
        wait(generator->thumbnail(clip(i), 1.0, QSize(1920, 1080)));
    EXPECT_LE(generator->cachedBytes(), ThumbnailGenerator::maxCacheBytes);
    EXPECT_LT(generator->cachedCount(), 40);
    EXPECT_GT(generator->cachedCount(), 20);
}

// Callbacks are delivered through the receiver's event loop. The test therefore waits with
// qWaitFor, and a receiver deleted before the decode ends is never called.
TEST_F(ThumbnailGeneratorTest, CallbacksArriveOnTheGuiThreadWhileTheReceiverLives)
{
    auto kept = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    bool keptCalled = false;
    bool goneCalled = false;
    bool onGuiThread = false;
    generator->thumbnail(clip(1), 1.0, cardSize, gone.get(), [&](const QImage &) { goneCalled = true; });
    generator->thumbnail(clip(1), 1.0, cardSize, kept.get(), [&](const QImage &poster) {
        keptCalled = !poster.isNull();
        onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    gone.reset();
    decoder.openAll();
    EXPECT_TRUE(QTest::qWaitFor([&] { return keptCalled; }, 60000));
    EXPECT_TRUE(onGuiThread);
    EXPECT_FALSE(goneCalled);

    // A cached poster also arrives later, never inside the call.
    bool cachedCalled = false;
    // Even for a cached poster the callback is queued, so it has not run when thumbnail returns.
    generator->thumbnail(clip(1), 1.0, cardSize, kept.get(), [&](const QImage &) { cachedCalled = true; });
    EXPECT_FALSE(cachedCalled);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cachedCalled; }, 60000));
}

// A 10x10 RGB32 image is 10 x 10 x 4 = 400 bytes. With a count limit of 3, reading a makes it the
// most recent, so inserting d evicts b.
TEST(PosterCache, EvictsLeastRecentlyUsedByCountAndBytes)
{
    QImage small(10, 10, QImage::Format_RGB32); // 400 bytes
    small.fill(Qt::red);
    PosterCache cache(3, 1000000);
    cache.insert(QStringLiteral("a"), small);
    cache.insert(QStringLiteral("b"), small);
    cache.insert(QStringLiteral("c"), small);
    EXPECT_FALSE(cache.object(QStringLiteral("a")).isNull()); // a is now the most recent
    cache.insert(QStringLiteral("d"), small);
    EXPECT_FALSE(cache.contains(QStringLiteral("b")));
    EXPECT_TRUE(cache.contains(QStringLiteral("a")));
    EXPECT_EQ(cache.count(), 3);

    // With a 1000-byte limit, the third 400-byte image would make 1200 bytes, so the oldest, a,
    // goes, leaving 800. Re-inserting b replaces it, and the total stays 800.
    PosterCache bytes(100, 1000);
    bytes.insert(QStringLiteral("a"), small);
    bytes.insert(QStringLiteral("b"), small);
    bytes.insert(QStringLiteral("c"), small);
    EXPECT_EQ(bytes.count(), 2);
    EXPECT_EQ(bytes.totalBytes(), 800);
    EXPECT_FALSE(bytes.contains(QStringLiteral("a")));
    bytes.insert(QStringLiteral("b"), small); // replacing keeps the byte count right
    EXPECT_EQ(bytes.totalBytes(), 800);
    QImage large(100, 100, QImage::Format_RGB32);
    // 100 x 100 x 4 = 40,000 bytes exceeds the limit on its own, so it is refused, and the two
    // entries already there stay.
    bytes.insert(QStringLiteral("large"), large); // larger than the whole limit: not kept
    EXPECT_FALSE(bytes.contains(QStringLiteral("large")));
    EXPECT_EQ(bytes.count(), 2);
}

TEST(ThumbnailGeneratorKeys, PosterKeyFollowsPathTimeAndSize)
{
    const QString path = QStringLiteral("/footage/day 1/A001.mov");
    const QSize size(480, 270);
    const QString key = ThumbnailGenerator::posterKey(path, 2.5, size);
    EXPECT_FALSE(key.isEmpty());
    // The time is rounded to two decimals, so 2.504 gives "2.50", the same key as 2.5, while 2.6
    // differs. Width and height are both part of the key.
    EXPECT_EQ(key, ThumbnailGenerator::posterKey(path, 2.504, size));
    EXPECT_NE(key, ThumbnailGenerator::posterKey(path, 2.5, QSize(240, 270)));
    EXPECT_NE(key, ThumbnailGenerator::posterKey(path, 2.5, QSize(480, 800)));
    EXPECT_NE(key, ThumbnailGenerator::posterKey(path, 2.6, size));
    EXPECT_NE(key, ThumbnailGenerator::posterKey(QStringLiteral("/footage/day 1/A002.mov"), 2.5, size));
    EXPECT_TRUE(key.startsWith(path));
}

// Background requests queue behind normal ones: clip 12, asked for after clips 10 and 11, starts
// first. A queued background request still counts as in flight.
TEST_F(ThumbnailGeneratorTest, BackgroundRequestsWaitBehindTheOthers)
{
    for (int i = 0; i < 4; ++i)
        generator->thumbnail(clip(i), 1.0, cardSize);
    ASSERT_TRUE(decoder.waitForStarted(4));
    QFuture<QImage> ahead = generator->thumbnail(clip(10), 1.0, cardSize, ThumbnailGenerator::Priority::Background);
    QFuture<QImage> later = generator->thumbnail(clip(11), 1.0, cardSize, ThumbnailGenerator::Priority::Background);
    QFuture<QImage> card = generator->thumbnail(clip(12), 1.0, cardSize);
    EXPECT_TRUE(generator->isCachedOrInFlight(clip(10), 1.0, cardSize));
    decoder.release(clip(0));
    ASSERT_TRUE(decoder.waitForStarted(5));
    EXPECT_EQ(decoder.started().at(4), clip(12)); // the card's, made later, goes first
    // A card asking for a poster made ahead of time moves it up as well.
    generator->thumbnail(clip(11), 1.0, cardSize);
    decoder.release(clip(1));
    ASSERT_TRUE(decoder.waitForStarted(6));
    EXPECT_EQ(decoder.started().at(5), clip(11));
    decoder.openAll();
    EXPECT_FALSE(wait(ahead).isNull());
    EXPECT_FALSE(wait(later).isNull());
    EXPECT_FALSE(wait(card).isNull());
    EXPECT_EQ(decoder.started().size(), 7);
}

// shutDown cancels queued futures at once, drops their callbacks, and answers later requests with
// a finished null future. Destroying the generator then waits only for the four decodes already
// running.
TEST_F(ThumbnailGeneratorTest, ShuttingDownDropsWaitingRequestsAndAnswersNoMore)
{
    for (int i = 0; i < 4; ++i)
        generator->thumbnail(clip(i), 1.0, cardSize);
    ASSERT_TRUE(decoder.waitForStarted(4));
    QFuture<QImage> waiting = generator->thumbnail(clip(20), 1.0, cardSize);
    bool called = false;
    auto receiver = std::make_unique<QObject>();
    generator->thumbnail(clip(21), 1.0, cardSize, receiver.get(), [&](const QImage &) { called = true; });
    generator->shutDown();
    EXPECT_TRUE(waiting.isFinished());
    EXPECT_TRUE(waiting.isCanceled());
    QFuture<QImage> after = generator->thumbnail(clip(22), 1.0, cardSize);
    EXPECT_TRUE(after.isFinished());
    EXPECT_TRUE(after.result().isNull());
    decoder.openAll();
    generator.reset(); // waits for the four running decodes only
    // Delivers any queued callback, so the check below shows none was posted for the dropped
    // request.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(decoder.started().size(), 4);
}

// Uses the real decoder. rotated.mp4 comes out portrait, at the same 152x270 as portrait.mp4, so
// rotation is applied before fitting. noaudio.mp4 in a 1920x1080 box stays 640x360.
TEST(ThumbnailGeneratorDecode, RealPostersAreAFrameNearTheTimeFittedAndUpright)
{
    ThumbnailGenerator generator;
    auto poster = [&](const QString &name, double seconds, QSize size = QSize(480, 270)) {
        QFuture<QImage> future = generator.thumbnail(TestMedia::path(name), seconds, size);
        future.waitForFinished();
        return future.result();
    };
    EXPECT_EQ(poster(QStringLiteral("pattern_1080p30.mp4"), 1.0).size(), QSize(480, 270));
    const QImage rotated = poster(QStringLiteral("rotated.mp4"), 0.25);
    EXPECT_EQ(rotated.size(), QSize(152, 270));
    EXPECT_EQ(poster(QStringLiteral("portrait.mp4"), 0.5).size(), QSize(152, 270));
    EXPECT_EQ(poster(QStringLiteral("noaudio.mp4"), 0.5, QSize(1920, 1080)).size(), QSize(640, 360)); // never enlarged

    // Within half a second of the time: a keyframe there (counter.mp4 has
    // one every 2 s), else the first frame of that span.
    const QString counter = TestMedia::path(QStringLiteral("counter.mp4"));
    const auto frame = [&](int n) {
        FFmpegVideoDecoder decoder;
        EXPECT_TRUE(decoder.open(counter, 1));
        EXPECT_TRUE(decoder.seekExact(n / 30.0));
        return decoder.frameImage(QSize(480, 270));
    };
    // counter.mp4 runs at 30 fps with a keyframe every 2 s. 4.3 lies 0.3 s after the keyframe at
    // 4.0, which is frame 120. 5.8 lies 0.2 s before the one at 6.0, frame 180. 5.0 + 1/30 is more
    // than half a second from both keyframes, so the first frame of the span is used: 5.0333 - 0.5
    // = 4.5333 s, frame 136.
    EXPECT_EQ(poster(QStringLiteral("counter.mp4"), 4.3), frame(120));
    EXPECT_EQ(poster(QStringLiteral("counter.mp4"), 5.8), frame(180));
    EXPECT_EQ(poster(QStringLiteral("counter.mp4"), 5.0 + 1 / 30.0), frame(136));
    // Five distinct files were opened (pattern, rotated, portrait, noaudio, counter), so the three
    // counter.mp4 posters shared one open.
    EXPECT_EQ(generator.assetPool().filesOpened(), 5); // counter.mp4 opened once for its three

    for (const QString &name : {QStringLiteral("notavideo.mov"), QStringLiteral("audioonly.mp4"), QStringLiteral("empty.mp4")})
        EXPECT_TRUE(poster(name, 0.5).isNull()) << name.toStdString();
    poster(QStringLiteral("truncated.mp4"), 1.5);                      // a poster or none, but no crash
    EXPECT_TRUE(poster(QStringLiteral("noaudio.mp4"), 100).isNull());  // beyond the clip
    EXPECT_FALSE(poster(QStringLiteral("noaudio.mp4"), 2.2).isNull()); // just past the last frame
    EXPECT_EQ(generator.inFlightCount(), 0);

    // Several sizes of one file at once: each its own fit.
    QFuture<QImage> a = generator.thumbnail(TestMedia::path(QStringLiteral("portrait.mp4")), 1.0, QSize(480, 270));
    QFuture<QImage> b = generator.thumbnail(TestMedia::path(QStringLiteral("portrait.mp4")), 1.0, QSize(240, 135));
    QFuture<QImage> c = generator.thumbnail(TestMedia::path(QStringLiteral("portrait.mp4")), 1.0, QSize(480, 800));
    a.waitForFinished();
    b.waitForFinished();
    c.waitForFinished();
    EXPECT_EQ(a.result().size(), QSize(152, 270));
    EXPECT_EQ(b.result().size(), QSize(76, 135));
    EXPECT_EQ(c.result().size(), QSize(450, 800));
    // Never more frame threads at once than the machine has processors.
    EXPECT_LE(generator.peakDecodeThreads(), QThread::idealThreadCount());
}

// Expects a 320x240 clip decoded on one thread and a 1080p clip on oneOffThreadCount threads, each
// generator reporting its own peak.
TEST(ThumbnailGeneratorDecode, SmallPicturesDecodeOnOneThreadBetweenKeyframes)
{
    // Half a second on from a keyframe (both clips have one every 2 s): of
    // 320 x 240 pictures on one thread, of 1080p ones on frame threads.
    for (const auto &[name, seconds, oneThread] : {std::tuple{"counter.mp4", 5.0, true}, {"pattern_1080p30.mp4", 1.0, false}}) {
        SCOPED_TRACE(name);
        ThumbnailGenerator generator;
        QFuture<QImage> poster = generator.thumbnail(TestMedia::path(QString::fromLatin1(name)), seconds, QSize(320, 180));
        poster.waitForFinished();
        ASSERT_FALSE(poster.result().isNull());
        EXPECT_EQ(generator.peakDecodeThreads(), oneThread ? 1 : FFmpegVideoDecoder::oneOffThreadCount());
    }
}

// Fifty files fill the pool. files[0] is then touched again, so the 51st file evicts files[1], the
// least recently used, together with its generator.
TEST(ThumbnailGeneratorDecode, OpenedFilesAreKeptFiftyAtATimeWithTheirGenerators)
{
    QTemporaryDir folder;
    QStringList files;
    for (int i = 0; i < 51; ++i)
        files << TestMedia::copyTo(QStringLiteral("clip.mkv"), folder.path(), QStringLiteral("take%1.mkv").arg(i));
    ThumbnailGenerator generator;
    const auto poster = [&](const QString &path, double seconds) {
        QFuture<QImage> future = generator.thumbnail(path, seconds, QSize(160, 90));
        future.waitForFinished();
        return !future.result().isNull();
    };
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(poster(files[i], 0.2));
    EXPECT_EQ(generator.assetPool().assetCount(), 50);
    EXPECT_EQ(generator.assetPool().generatorCount(), 50);
    EXPECT_EQ(generator.assetPool().filesOpened(), 50);
    // Another poster of a kept file neither opens nor reads it again, and
    // makes it the most recently used.
    ASSERT_TRUE(poster(files[0], 0.8));
    EXPECT_EQ(generator.assetPool().filesOpened(), 50);
    EXPECT_EQ(generator.assetPool().assetOrder().last(), files[0]);
    // The 51st file pushes out the least recently used one, generator and all.
    ASSERT_TRUE(poster(files[50], 0.2));
    EXPECT_EQ(generator.assetPool().assetCount(), 50);
    EXPECT_FALSE(generator.assetPool().assetOrder().contains(files[1]));
    EXPECT_FALSE(generator.assetPool().generatorOrder().contains(files[1]));
    EXPECT_EQ(generator.assetPool().generatorCount(), 50);
    // A kept file replaced on disk is opened again.
    QFile::remove(files[2]);
    TestMedia::copyTo(QStringLiteral("noaudio.mp4"), folder.path(), QStringLiteral("take2.mkv"));
    // files[2] now holds noaudio.mp4's content, and the 640x360 result shows the new content was
    // read. Files opened go from 51 to 52.
    QFuture<QImage> replaced = generator.thumbnail(files[2], 0.5, QSize(640, 360));
    replaced.waitForFinished();
    EXPECT_EQ(replaced.result().size(), QSize(640, 360));
    EXPECT_EQ(generator.assetPool().filesOpened(), 52);
}

// The generator is destroyed while background decodes are queued or running. Each future ends
// cancelled, or with a null or correctly fitted poster, and the callback is never called.
TEST(ThumbnailGeneratorDecode, DestroyedWhilePostersAreMadeAheadOfTimeTheDecodesEndOnTheirOwn)
{
    QTemporaryDir folder;
    QList<QFuture<QImage>> ahead;
    bool called = false;
    auto receiver = std::make_unique<QObject>();
    {
        ThumbnailGenerator generator;
        for (int i = 0; i < 8; ++i) {
            const QString file = TestMedia::copyTo(QStringLiteral("pattern_1080p30.mp4"), folder.path(),
                                                   QStringLiteral("take%1.mp4").arg(i));
            ahead << generator.thumbnail(file, 1.5, QSize(480, 270), ThumbnailGenerator::Priority::Background);
        }
        generator.thumbnail(
            TestMedia::path(QStringLiteral("counter.mp4")), 2.0, QSize(480, 270), receiver.get(), [&](const QImage &) { called = true; },
            ThumbnailGenerator::Priority::Background);
    }
    // The decodes still running keep what they use; each request ends
    // without a poster or with the one it had made before the end.
    for (QFuture<QImage> &future : ahead) {
        future.waitForFinished();
        if (!future.isCanceled() && future.resultCount() > 0) {
            EXPECT_TRUE(future.result().isNull() || future.result().size() == QSize(480, 270));
        }
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

// Each Ticket identifies one request, so it can be withdrawn while it waits. In flight counts
// distinct posters: 4 running plus clips 20, 21 and 22 make 7.
TEST_F(ThumbnailGeneratorTest, AWithdrawnRequestNeverDecodesAndGivesItsPlaceToTheNext)
{
    for (int i = 0; i < 4; ++i)
        generator->thumbnail(clip(i), 1.0, cardSize);
    ASSERT_TRUE(decoder.waitForStarted(4));
    QObject receiver;
    QStringList answered;
    auto answer = [&](int n) { return [&answered, n](const QImage &) { answered.append(clip(n)); }; };
    const ThumbnailGenerator::Ticket gone = generator->thumbnail(clip(20), 1.0, cardSize, &receiver, answer(20));
    const ThumbnailGenerator::Ticket next = generator->thumbnail(clip(21), 1.0, cardSize, &receiver, answer(21));
    // Two waiting for one poster: it stays until the last one withdraws.
    const ThumbnailGenerator::Ticket shared1 = generator->thumbnail(clip(22), 1.0, cardSize, &receiver, answer(22));
    const ThumbnailGenerator::Ticket shared2 = generator->thumbnail(clip(22), 1.0, cardSize, &receiver, answer(122));
    EXPECT_EQ(generator->inFlightCount(), 4 + 3);

    EXPECT_TRUE(generator->withdraw(gone));
    EXPECT_FALSE(generator->withdraw(gone)); // once only
    EXPECT_FALSE(generator->isCachedOrInFlight(clip(20), 1.0, cardSize));
    // One of the two requests for clip 22 is withdrawn, so its poster stays queued for the other.
    EXPECT_TRUE(generator->withdraw(shared1));
    EXPECT_TRUE(generator->isCachedOrInFlight(clip(22), 1.0, cardSize));

    // The freed slot goes to the next one waiting, not to the withdrawn one.
    decoder.release(clip(0));
    ASSERT_TRUE(decoder.waitForStarted(5));
    EXPECT_EQ(decoder.started().at(4), clip(21));
    // A running decode cannot be withdrawn: it finishes into the cache and answers.
    EXPECT_FALSE(generator->withdraw(next));
    decoder.release(clip(21));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.contains(clip(21)); }, 60000));
    EXPECT_TRUE(generator->isCachedOrInFlight(clip(21), 1.0, cardSize));
    EXPECT_EQ(generator->inFlightCount(), 3 + 1);

    decoder.openAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.contains(clip(122)); }, 60000));
    // The first four decodes end on their own time, without a callback to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return generator->inFlightCount() == 0; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered.contains(clip(20)));
    EXPECT_FALSE(answered.contains(clip(22)));
    EXPECT_FALSE(decoder.started().contains(clip(20)));
    // clip 22 was decoded once and answered only shared2 (recorded as 122). Once answered, that
    // ticket has nothing left to withdraw.
    EXPECT_EQ(decoder.started().count(clip(22)), 1);
    EXPECT_FALSE(generator->withdraw(shared2)); // answered: nothing left to withdraw
}

// A background request with a callback, then a normal request for the same poster that promotes it
// and is withdrawn. The poster stays in flight for the background request, but the test expects
// the other card, clip 11, to start before it.
TEST_F(ThumbnailGeneratorTest, AWithdrawnCardRequestLeavesAPrewarmPosterBehindTheScreen)
{
    for (int i = 0; i < 4; ++i)
        generator->thumbnail(clip(i), 1.0, cardSize);
    ASSERT_TRUE(decoder.waitForStarted(4));
    QObject receiver;
    bool prewarmed = false;
    generator->thumbnail(
        clip(10), 1.0, cardSize, &receiver, [&](const QImage &p) { prewarmed = !p.isNull(); }, ThumbnailGenerator::Priority::Background);
    // A card asks for the same poster (it moves up), then scrolls away.
    const ThumbnailGenerator::Ticket card = generator->thumbnail(clip(10), 1.0, cardSize, &receiver, [](const QImage &) {});
    generator->thumbnail(clip(11), 1.0, cardSize, &receiver, [](const QImage &) {});
    EXPECT_TRUE(generator->withdraw(card));
    EXPECT_TRUE(generator->isCachedOrInFlight(clip(10), 1.0, cardSize));

    // The card on screen goes first; the prewarm's poster is still made.
    decoder.release(clip(0));
    ASSERT_TRUE(decoder.waitForStarted(5));
    EXPECT_EQ(decoder.started().at(4), clip(11));
    decoder.release(clip(1));
    ASSERT_TRUE(decoder.waitForStarted(6));
    EXPECT_EQ(decoder.started().at(5), clip(10));
    decoder.openAll();
    EXPECT_TRUE(QTest::qWaitFor([&] { return prewarmed; }, 60000));
}
