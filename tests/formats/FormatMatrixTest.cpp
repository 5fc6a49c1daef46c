// Every format a camera or a phone writes, as the engines meet it: each file
// of the matrix (tests/support/FormatMatrix) shows its frame number in its
// picture, so that every check reads the frame it got from the picture
// itself, whatever time the engine reports. Times are measured from the
// first picture shown, whatever the container's start or edit list.
#include "audiotriage/LoudnessAnalysis.h"
#include "audiotriage/LoudnessMeter.h"
#include "markers/MarkerDetector.h"
#include "media/decode/FFmpegVideoDecoder.h"
#include "media/container/MediaProbe.h"
#include "media/playback/ScrubPlayerPool.h"
#include "media/playback/ShuttleController.h"
#include "media/posters/ThumbnailGenerator.h"
#include "media/playback/VideoPlayer.h"
#include "media/sound/WaveformCache.h"
#include "support/FormatMatrix.h"
#include "support/FrameNumberStrip.h"
#include "support/PlayerWaits.h"
#include "support/TestMedia.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

using PlayerWaits::seekAndWait;
using PlayerWaits::waitMs;
const QSize shownSize(320, 320); // fits the landscape and the portrait pictures whole

// Each test runs once for every format of the matrix, and reads the format's facts through
// GetParam.
class FormatMatrixTest : public ::testing::TestWithParam<MatrixFormat>
{
protected:
    const MatrixFormat &format() const { return GetParam(); }
    QString path() const { return TestMedia::path(format().name); }
    // The frame number at the clip's duration, minus one, is the index of the last picture.
    int lastFrame() const { return format().frameAt(format().duration) - 1; }
    // The frame on show at `seconds`: before the first picture the first, past the last the last.
    int frameAt(double seconds) const { return std::clamp(format().frameAt(seconds), 0, lastFrame()); }
    // Reads the number drawn in the picture, taking the format's rotation into account.
    int read(const QImage &image) const { return FrameNumberStrip::read(image, format().rotation); }
    // Frames around keyframes, in an order that jumps back and forth across
    // them; every frame of a short clip.
    QList<int> framesAround() const
    {
        // The list keeps only frames that exist in the clip. When the clip is too short for any of
        // them, every frame is taken from the last down to 0.
        QList<int> numbers{10, 37, 11, 60, 59, 61, 93, 29, 30};
        numbers.removeIf([&](int n) { return n > lastFrame(); });
        if (numbers.isEmpty()) {
            for (int n = lastFrame(); n >= 0; --n)
                numbers << n;
        }
        return numbers;
    }
    // Times just after frame starts, halfway through frames and just before
    // the next frame. Containers keep times to the millisecond (Matroska) or
    // finer: a frame may start up to half a millisecond off its nominal time.
    QList<double> scrubTimes() const
    {
        // The time of frame 1, measured from the first picture, is one frame's length.
        const double frame = format().frameTime(1);
        const double d = format().duration;
        QList<double> times;
        // Quarters of the duration in a jumping order, from 0 up to 3.9 × d/4. For example, 2.0
        // gives d/2.
        for (const double t : {1.0, 0.0, 3.0, 2.0, 0.5, 3.9, 1.3, 2.7, 0.05, 3.5})
            times << t * d / 4.0;
        for (int n : framesAround()) {
            // Three times per frame: 1 ms after its start, its middle, and 1 ms before the next
            // frame starts.
            times << format().frameTime(n) + slack << format().frameTime(n) + frame / 2 << format().frameTime(n + 1) - slack;
        }
        // Half a frame before the end, and a second past it, which must clamp to the last frame.
        times << d - frame / 2 << d + 1.0;
        return times;
    }
    // Whether a picture's frame number is the one of a reported frame time.
    bool shownAt(int number, double seconds) const { return std::abs(format().frameTime(number) - seconds) <= slack; }
    static constexpr double slack = 0.001;
};

std::shared_ptr<VideoPlayer> openFullPlayer(const QString &path)
{
    // Sized to shownSize so the drawn number can be read from every frame.
    auto player = std::make_shared<VideoPlayer>(path, VideoPlayer::Options::fullPlayer());
    player->setTargetSize(shownSize);
    return player;
}

// Decodes the first sound track to mono 16 kHz signed 16-bit samples on stdout. If ffmpeg cannot
// start or times out, the output is short or empty and the size check in the test fails.
QByteArray decodedSoundOf(const QString &path)
{
    // The ffmpeg tool's own decode of the first sound track, as the analysis takes it.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                  QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-ac"), QStringLiteral("1"),
                  QStringLiteral("-ar"), QStringLiteral("16000"), QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    ffmpeg.waitForFinished(waitMs);
    return ffmpeg.readAllStandardOutput();
}

} // namespace

// Names the format in gtest's messages.
void PrintTo(const MatrixFormat &format, std::ostream *stream)
{
    *stream << format.name.toStdString();
}

TEST_P(FormatMatrixTest, ProbeGivesTheFactsWithoutTheStartOffset)
{
    const ProbeResult probe = MediaProbe::probeClip(path());
    // The duration may differ by up to half a frame.
    EXPECT_NEAR(probe.duration, format().duration, format().frameTime(1) / 2);
    EXPECT_NEAR(probe.frameRate, format().frameRate(), 1e-3);
    EXPECT_EQ(probe.codec, format().codec);
    EXPECT_EQ(probe.width, format().displaySize.width());
    EXPECT_EQ(probe.height, format().displaySize.height());
}

TEST_P(FormatMatrixTest, DecodingFromTheStartShowsEveryFrameOnceAtItsTime)
{
    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(path(), 2));
    int expected = 0;
    // Each decoded frame must carry the next number, so a skipped or repeated frame fails at once
    // and reports its time.
    while (decoder.decodeNextFrame()) {
        const int number = read(decoder.frameImage(shownSize));
        ASSERT_EQ(number, expected) << "at " << decoder.frameTime();
        EXPECT_NEAR(decoder.frameTime(), format().frameTime(number), slack);
        ++expected;
    }
    EXPECT_EQ(expected, lastFrame() + 1);
}

TEST_P(FormatMatrixTest, PosterShowsTheFrameAtAQuarterWithinTheTolerance)
{
    ThumbnailGenerator generator;
    const double quarter = format().duration / 4;
    QFuture<QImage> poster = generator.thumbnail(path(), quarter, QSize(480, 270));
    poster.waitForFinished();
    const QImage image = poster.result();
    ASSERT_FALSE(image.isNull());
    EXPECT_LE(image.width(), 480);
    EXPECT_LE(image.height(), 270);
    // The poster keeps the display orientation: it is landscape exactly when the display size is.
    EXPECT_EQ(image.width() > image.height(), format().displaySize.width() > format().displaySize.height());
    const int number = read(image);
    ASSERT_GE(number, 0);
    // The allowed error is the generator's tolerance plus one frame.
    EXPECT_LE(std::abs(format().frameTime(number) - quarter), ThumbnailGenerator::timeTolerance + format().frameTime(1));

    // The first frame for a time at or before the start.
    QFuture<QImage> first = generator.thumbnail(path(), 0.0, QSize(480, 270));
    first.waitForFinished();
    EXPECT_EQ(read(first.result()), 0);
}

TEST_P(FormatMatrixTest, PosterAtEveryFrameTimeShowsAFrameWithinTheTolerance)
{
    // One generator, its file kept open from poster to poster, the frames
    // asked for out of order.
    ThumbnailGenerator generator;
    const int frames = lastFrame() + 1;
    for (int i = 0; i < frames; ++i) {
        // Visits frames out of order. With 10 frames, i × 37 % 10 gives 0, 7, 4, 1, 8, 5, 2, 9, 6,
        // 3, and every frame is visited unless the count is a multiple of 37.
        const int number = i * 37 % frames;
        const double seconds = format().frameTime(number);
        QFuture<QImage> poster = generator.thumbnail(path(), seconds, shownSize);
        poster.waitForFinished();
        const int shown = read(poster.result());
        ASSERT_GE(shown, 0) << "at " << seconds;
        EXPECT_LE(std::abs(format().frameTime(shown) - seconds), ThumbnailGenerator::timeTolerance + slack) << "at " << seconds;
    }
}

TEST_P(FormatMatrixTest, ScrubShowsTheFrameOnShowAtEveryTime)
{
    ScrubPlayerPool pool;
    const auto player = pool.player(path());
    player->setTargetSize(shownSize);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->isReadyForDisplay(); }, waitMs));
    EXPECT_EQ(read(player->currentFrame()), 0);
    for (const double t : scrubTimes()) {
        bool done = false;
        pool.seek(player, t, [&] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, waitMs)) << t;
        // Times are clamped to 0.01 and the duration, so 0 expects frame 0 and d + 1 expects the
        // last frame.
        const int expected = frameAt(std::clamp(t, 0.01, format().duration));
        EXPECT_EQ(read(player->currentFrame()), expected) << "at " << t;
        EXPECT_NEAR(player->currentFrameTime(), format().frameTime(expected), slack) << "at " << t;
    }
}

TEST_P(FormatMatrixTest, FrameStepsGoOneFrameEitherWay)
{
    const auto player = openFullPlayer(path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->isReadyForDisplay(); }, waitMs));
    // Start frames are capped at the last frame for short clips.
    for (const int start : {std::min(45, lastFrame()), std::min(12, lastFrame()), std::min(80, lastFrame())}) {
        ASSERT_TRUE(seekAndWait(*player, format().frameTime(start) + slack));
        ASSERT_EQ(read(player->currentFrame()), start);
        int expected = start;
        for (const int step : {1, 1, 1, -1, -1, -1, -1, -1, -1, -1, 1}) {
            if (expected + step < 0 || expected + step > lastFrame())
                continue; // a short clip's ends
            const double before = player->currentFrameTime();
            player->stepByFrames(step);
            // Waits until the reported time changes, so each step is checked only after its frame
            // has arrived.
            ASSERT_TRUE(QTest::qWaitFor([&] { return player->currentFrameTime() != before; }, waitMs)) << expected << " by " << step;
            expected += step;
            EXPECT_EQ(read(player->currentFrame()), expected);
            EXPECT_NEAR(player->currentFrameTime(), format().frameTime(expected), slack);
        }
    }
}

TEST_P(FormatMatrixTest, ReverseShuttleShowsEachFrameAtItsTimeDownToTheStart)
{
    const auto player = openFullPlayer(path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->isReadyForDisplay() && player->duration() > 0; }, waitMs));
    for (int presses = 1; presses <= 4; ++presses) {
        SCOPED_TRACE(presses);
        // Across a keyframe or two at every speed.
        const double from = std::min(format().duration - 0.2, 0.6 * (1 << presses));
        ASSERT_TRUE(seekAndWait(*player, from));
        ShuttleController shuttle;
        shuttle.attach(player, player->duration(), player->frameRate());
        int shown = 0;
        int wrong = 0;
        double previous = player->currentFrameTime();
        bool backwards = true;
        // Counts the frames shown and those whose picture disagrees with their time, and tracks
        // whether time ever moves forward, with 1e-9 of rounding allowed.
        const auto connection = QObject::connect(player.get(), &VideoPlayer::frameReady, [&] {
            ++shown;
            if (!shownAt(read(player->currentFrame()), player->currentFrameTime()))
                ++wrong;
            backwards = backwards && player->currentFrameTime() <= previous + 1e-9;
            previous = player->currentFrameTime();
        });
        for (int i = 0; i < presses; ++i)
            shuttle.shuttleReverse();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shuttle.isPlaying(); }, 4 * waitMs));
        // The shuttle stops with a seek to the start; its frame lands a little
        // later, later still on a busy machine.
        EXPECT_TRUE(QTest::qWaitFor([&] { return read(player->currentFrame()) == 0; }, waitMs));
        QObject::disconnect(connection);
        // Requires more than three frames, or fewer where the start frame leaves fewer to show.
        EXPECT_GT(shown, std::min(3, frameAt(from) - 1));
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(backwards);
        EXPECT_EQ(read(player->currentFrame()), 0);
    }
}

TEST_P(FormatMatrixTest, LoudnessIsThatOfTheDecodedSound)
{
    const QByteArray pcm = decodedSoundOf(path());
    // More than 16000 bytes means more than 8000 samples, half a second at 16 kHz.
    ASSERT_GT(pcm.size(), 16000);
    LoudnessMeter meter;
    // Two bytes per sample, so the sample count is half the byte count.
    meter.add(reinterpret_cast<const qint16 *>(pcm.constData()), pcm.size() / 2);
    const AudioMetrics expected = meter.metrics();
    const LoudnessAnalysis::Result result = LoudnessAnalysis::measure(path());
    EXPECT_EQ(result.outcome, LoudnessAnalysis::Outcome::Measured);
    EXPECT_NEAR(result.metrics.maxRMS, expected.maxRMS, 2e-3);
    EXPECT_NEAR(result.metrics.avgRMS, expected.avgRMS, 2e-3);
    EXPECT_NEAR(result.metrics.spikeRatio, expected.spikeRatio, 0.021);
    EXPECT_NEAR(result.metrics.dynamicRange, expected.dynamicRange, 2e-3);
    EXPECT_NEAR(result.metrics.peakAmplitude, expected.peakAmplitude, 2e-2);
}

TEST_P(FormatMatrixTest, WaveformPeakLiesWhereTheBurstIsOnTheClip)
{
    const std::optional<QList<float>> levels = WaveformCache::extractAmplitudes(path(), 500);
    ASSERT_TRUE(levels.has_value());
    const QList<AudioPeak> peaks = WaveformCache::detectPeaks(*levels, 3);
    ASSERT_EQ(peaks.size(), 1);
    const double duration = MediaProbe::probeClip(path()).duration;
    // Peak bounds are fractions of the clip, so multiplying by the probed duration gives seconds,
    // compared with the burst within 50 ms.
    EXPECT_NEAR(peaks[0].start * duration, format().burstStart, 0.05);
    EXPECT_NEAR(peaks[0].end * duration, format().burstEnd, 0.05);
}

TEST_P(FormatMatrixTest, FrameStatisticsAreThoseOfTheFirstFrame)
{
    ThumbnailGenerator generator;
    QFuture<QImage> first = generator.thumbnail(path(), 0.0, MarkerDetector::frameRequestSize);
    first.waitForFinished();
    // The poster path must land on frame 0, the same frame the decoder gives below.
    EXPECT_EQ(read(first.result()), 0);

    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(path(), 1));
    ASSERT_TRUE(decoder.decodeNextFrame());
    // The reference statistics come from the decoder's first frame at the detector's request size.
    const MarkerDetector::Metrics expected = MarkerDetector::metrics(format().duration,
                                                                     decoder.frameImage(MarkerDetector::frameRequestSize));
    ASSERT_TRUE(expected.frame.has_value());

    Clip clip;
    clip.url = QUrl::fromLocalFile(path());
    clip.duration = format().duration;
    const auto posters = [&](const QString &file, double seconds, QSize size) { return generator.thumbnail(file, seconds, size); };
    QObject receiver;
    std::optional<MarkerDetector::Metrics> measured;
    // The metrics arrive through the callback via the poster function, so the test waits up to 20
    // s for them.
    MarkerDetector::metrics(clip, posters, {}, &receiver, [&](const MarkerDetector::Metrics &metrics) { measured = metrics; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return measured.has_value(); }, 20000));
    const MarkerDetector::Metrics metrics = *measured;
    ASSERT_TRUE(metrics.frame.has_value());
    const MarkerDetector::FrameStats stats = *metrics.frame;
    // Exact equality holds because both sides measure the same first frame at the same size.
    EXPECT_DOUBLE_EQ(stats.laplacianVariance, expected.frame->laplacianVariance);
    EXPECT_DOUBLE_EQ(stats.skinFraction, expected.frame->skinFraction);
    EXPECT_DOUBLE_EQ(stats.darkFraction, expected.frame->darkFraction);
    EXPECT_DOUBLE_EQ(stats.lumaStdDev, expected.frame->lumaStdDev);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatMatrixTest, ::testing::ValuesIn(FormatMatrix::formats(FormatMatrix::Scale::Test)),
                         [](const ::testing::TestParamInfo<MatrixFormat> &info) {
                             // The prefix is removed and dots are replaced because gtest names
                             // allow only letters, digits and underscores.
                             QString name = info.param.name;
                             name.remove(QStringLiteral("fmt_"));
                             name.replace(QLatin1Char('.'), QLatin1Char('_'));
                             return name.toStdString();
                         });
