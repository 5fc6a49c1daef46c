// A Matroska file whose seeks fail and whose times fall back every 65.5 s
// (the format matrix's fmt_nocues.mkv made 80 s long): seeks go by byte
// position from an index of its packets made once for all its readers,
// and land on the frame and the sound of their time, past where the times
// fall back too, from a keyframe near the target rather than the start.
// A Matroska file without cues written to a pipe (its seeks work, reading
// on through the file), and an AVI that lost its index: read through once
// for all their readers, after which each landing reads about what it reads
// in the same file with an index.
#include "media/decode/AudioStreamDecoder.h"
#include "media/decode/FFmpegVideoDecoder.h"
#include "media/container/SeeklessIndex.h"
#include "media/posters/ThumbnailGenerator.h"
#include "media/playback/VideoPlayer.h"
#include "support/FrameNumberStrip.h"
#include "support/PlayerWaits.h"
#include "support/ProcessReads.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace {

constexpr double frameRate = 25;
const QSize pictureSize(160, 90);

int frameAt(double seconds)
{
    return int(std::floor(seconds * frameRate + 1e-6));
}

} // namespace

TEST(SeeklessFiles, PicturesAndSoundLandOnTheirTimeFromTheKeyframeBeforeIt)
{
    const QString path = TestMedia::path(QStringLiteral("nocues_wrap.mkv"));
    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(path, 1));
    ASSERT_TRUE(decoder.format().refusesSeeks());
    // Keyframes every 24 s; the times fall back at 4.464 s and 70 s.
    for (const double seconds : {75.0, 3.0, 30.5, 71.0, 10.0, 79.9, 48.0, 0.0}) {
        ASSERT_TRUE(decoder.seekExact(seconds)) << seconds;
        EXPECT_EQ(FrameNumberStrip::read(decoder.frameImage(pictureSize)), frameAt(seconds)) << seconds;
        EXPECT_NEAR(decoder.frameTime(), frameAt(seconds) / frameRate, 1e-3) << seconds;
        // Decoded from the keyframe before it, not from the start of the file.
        EXPECT_EQ(decoder.canStartEarlier(), seconds >= 24) << seconds;
    }
    // Made once, for every reader of the file.
    EXPECT_TRUE(SeeklessIndex::forFile(path)->isMade());

    // A poster past the second fall.
    ThumbnailGenerator generator;
    QFuture<QImage> poster = generator.thumbnail(path, 77.0, pictureSize);
    poster.waitForFinished();
    EXPECT_NEAR(FrameNumberStrip::read(poster.result()), frameAt(77.0), ThumbnailGenerator::timeTolerance * frameRate);

    // The player, on and back across it.
    const auto player = PlayerWaits::readyPlayer(path, {}, pictureSize);
    for (const double seconds : {68.0, 76.5, 69.5, 5.0}) {
        ASSERT_TRUE(PlayerWaits::seekAndWait(*player, seconds)) << seconds;
        EXPECT_EQ(FrameNumberStrip::read(player->currentFrame()), frameAt(seconds)) << seconds;
        EXPECT_NEAR(player->currentFrameTime(), frameAt(seconds) / frameRate, 1e-3) << seconds;
    }

    // The sound, quiet but for a loud burst from 74.0 s to 74.5 s.
    AudioStreamDecoder sound;
    ASSERT_EQ(sound.open(path, 16000, 1), AudioStreamDecoder::OpenResult::Opened);
    EXPECT_GT(PlayerWaits::soundLevelAt(sound, 74.2), 0.2);
    EXPECT_LT(PlayerWaits::soundLevelAt(sound, 73.5), 0.1);
    EXPECT_GT(PlayerWaits::soundLevelAt(sound, 74.3), 0.2);
}

TEST(SeeklessFiles, ThePassThroughTheFileEndsWhenItsReaderIsStopped)
{
    QTemporaryDir dir;
    const QString path = TestMedia::copyTo(QStringLiteral("nocues_wrap.mkv"), dir.path()); // a file of its own: no index yet
    std::atomic_bool stopping{true};
    FFmpegVideoDecoder decoder;
    decoder.setInterruptFlag(&stopping);
    ASSERT_TRUE(decoder.open(path, 1));
    EXPECT_FALSE(decoder.seekExact(75.0));
    EXPECT_FALSE(SeeklessIndex::forFile(path)->isMade());
    stopping = false;
    ASSERT_TRUE(decoder.seekExact(75.0));
    EXPECT_EQ(FrameNumberStrip::read(decoder.frameImage(pictureSize)), frameAt(75.0));
}

TEST(SeeklessFiles, AFileWithoutCuesOrItsIndexIsReadThroughOnceForAllItsReaders)
{
    // Readers opening the file afresh, as the application's do: the
    // import's poster, a fresh decoder's landing, the sound's, a click on
    // the full player's timeline.
    const std::function<void(const QString &)> readers[] = {
        [](const QString &path) {
            ThumbnailGenerator generator;
            QFuture<QImage> poster = generator.thumbnail(path, 30.0, pictureSize);
            poster.waitForFinished();
            EXPECT_NEAR(FrameNumberStrip::read(poster.result()), frameAt(30.0), ThumbnailGenerator::timeTolerance * frameRate);
        },
        [](const QString &path) {
            FFmpegVideoDecoder decoder;
            ASSERT_TRUE(decoder.open(path, 1) && decoder.seekExact(52.3));
            EXPECT_EQ(FrameNumberStrip::read(decoder.frameImage(pictureSize)), frameAt(52.3));
        },
        [](const QString &path) {
            AudioStreamDecoder sound;
            ASSERT_EQ(sound.open(path, 16000, 1), AudioStreamDecoder::OpenResult::Opened);
            EXPECT_GT(PlayerWaits::soundLevelAt(sound, 47.0), 0.05);
        },
        [](const QString &path) {
            const auto player = PlayerWaits::readyPlayer(path, VideoPlayer::Options::fullPlayer(), pictureSize);
            ASSERT_TRUE(PlayerWaits::seekAndWait(*player, 44.0));
            EXPECT_EQ(FrameNumberStrip::read(player->currentFrame()), frameAt(44.0));
        },
    };
    const auto bytesReadBy = [](const std::function<void(const QString &)> &read, const QString &path) {
        const qint64 before = processBytesRead();
        read(path);
        return processBytesRead() - before;
    };
    // A minute of frame numbers and a tone, each beside its twin that keeps
    // an index: written as to a pipe (no cues, no duration), a keyframe
    // every 2 s, its twin remuxed to MP4; a camera's Motion JPEG and PCM
    // AVI, and a dashcam's H.264 one, cut at 90 %, the index at their end
    // lost, as a dead battery leaves them, their twins the same packets
    // with an index.
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        const char *coding;
        const char *twin;
        double kept; // of the file made
    } cases[] = {
        {"piped.mkv", "-c:v libx264 -preset ultrafast -qp 0 -g 50 -c:a aac -seekable 0", "twin.mp4", 1.0},
        {"cut.avi", "-c:v mjpeg -q:v 3 -c:a pcm_s16le", "twin.avi", 0.9},
        // A dashcam's H.264 (its demuxer takes every packet read for a keyframe).
        {"cut-h264.avi", "-c:v libx264 -preset ultrafast -qp 0 -g 50 -c:a pcm_s16le", "twin-h264.avi", 0.9},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const QString piped = dir.filePath(QString::fromLatin1(test.name));
        const QString twin = dir.filePath(QString::fromLatin1(test.twin));
        ASSERT_TRUE(
            TestMedia::runFfmpeg(QStringLiteral("-f lavfi -i testsrc=size=320x180:rate=25 -f lavfi -i sine=r=16000 -t 60 -vf %1 %2 %3")
                                     .arg(FrameNumberStrip::filter(), QLatin1String(test.coding), piped)
                                     .split(QLatin1Char(' '))));
        QFile cut(piped);
        ASSERT_TRUE(cut.resize(qint64(double(cut.size()) * test.kept)));
        ASSERT_TRUE(TestMedia::runFfmpeg({QStringLiteral("-i"), piped, QStringLiteral("-c"), QStringLiteral("copy"), twin}));
        const qint64 size = QFileInfo(piped).size();
        ASSERT_GT(size, 4'000'000);
        std::vector<qint64> indexed;
        qint64 cueless = 0;
        for (const auto &read : readers) {
            indexed.push_back(bytesReadBy(read, twin));
            cueless += bytesReadBy(read, piped);
        }
        // The file read once, as far as its readers went, besides what they
        // read of the twin; then each reads about what it reads in the twin.
        EXPECT_LE(cueless, size + 2 * std::accumulate(indexed.begin(), indexed.end(), qint64(0)) + 256 * 1024) << size;
        for (size_t i = 0; i < indexed.size(); ++i)
            EXPECT_LE(bytesReadBy(readers[i], piped), 2 * indexed[i] + 256 * 1024) << "reader " << i;
    }
}
