/*
 * Checks the FFmpeg layer end to end: opening containers, decoding and seeking video, converting
 * frames to images, decoding sound whole or in blocks, and pooling pixel memory. Most tests open a
 * file from TestMedia or make a short clip with ffmpeg in a temporary directory, bring a decoder
 * to a known time and compare the result by frame time, pixel value or image hash. imageHash is
 * what lets pictures from different decoders or converters be compared byte for byte.
 * expectExactSeeks decodes a file once in order to record every frame's hash and time, then checks
 * a second decoder's seeks against that record.
 */
#include "media/decode/AudioStreamDecoder.h"
#include "media/decode/FFmpegAudioDecoder.h"
#include "media/container/FFmpegFormat.h"
#include "media/picture/FFmpegFrameConverter.h"
#include "media/decode/FFmpegVideoDecoder.h"
#include "media/picture/PixelBufferPool.h"
#include "support/TestMedia.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Counts 4 bytes a pixel, so it fits 32-bit images; a smaller format would hash bytes past each
// row's pixels.
QByteArray imageHash(const QImage &image)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Hashes row by row instead of the whole buffer: a row's stride may be longer than width * 4
    // bytes, and hashing only the visible bytes keeps two equal pictures equal whatever their
    // padding holds.
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4));
    return hash.result();
}

// A short full-range (yuvj420p) clip of the lavfi source `source` in `dir`.
QString fullRangeClip(const QTemporaryDir &dir, const QString &source)
{
    // The name is fixed, so a second call with the same directory overwrites the first clip; each
    // test here calls it once.
    const QString path = dir.filePath(QStringLiteral("full-range.mp4"));
    // The scale filter turns the levels to full range, and yuvj420p with color_range pc tags the
    // stream as full range, so the decoder sees either the flag or the pixel format that the
    // full-range test accepts.
    EXPECT_TRUE(TestMedia::lavfiClip(path, source, 0.2,
                                     {QStringLiteral("-vf"), QStringLiteral("scale=out_range=full"), QStringLiteral("-c:v"),
                                      QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuvj420p"),
                                      QStringLiteral("-color_range"), QStringLiteral("pc")}));
    return path;
}

// Samples are interleaved: frame i of channel c sits at i * channels + c, so frame 3 of the right
// channel in stereo is sample 7. Reads the buffer as floats, so it only fits buffers decoded with
// a float sample type.
double maxAbsSample(const FFmpegAudioBuffer &buffer, int channel)
{
    double peak = 0;
    const float *samples = buffer.floatSamples();
    for (qint64 i = 0; i < buffer.frameCount(); ++i)
        peak = std::max(peak, double(std::fabs(samples[i * buffer.format.channels + channel])));
    return peak;
}

} // namespace

// Display size follows orientation: rotated.mp4 is coded 1920x1080 with a quarter turn and so
// shows 1080x1920. A file without video reports a negative video stream index and an empty display
// size.
TEST(FFmpegFormat, FindsStreamsAndDisplaySize)
{
    FFmpegFormat format;
    QString error;
    ASSERT_TRUE(format.open(TestMedia::path(QStringLiteral("pattern_1080p30.mp4")), &error)) << error.toStdString();
    EXPECT_GE(format.videoStreamIndex(), 0);
    EXPECT_GE(format.audioStreamIndex(), 0);
    EXPECT_EQ(format.displaySize(), QSize(1920, 1080));
    EXPECT_DOUBLE_EQ(format.frameRate(), 30.0);
    EXPECT_NEAR(format.durationSeconds(), 4.0, 0.1);

    FFmpegFormat rotated;
    ASSERT_TRUE(rotated.open(TestMedia::path(QStringLiteral("rotated.mp4"))));
    EXPECT_EQ(rotated.codedSize(), QSize(1920, 1080));
    EXPECT_EQ(rotated.orientation(), VideoOrientation::turned(90));
    EXPECT_EQ(rotated.displaySize(), QSize(1080, 1920));

    FFmpegFormat audioOnly;
    ASSERT_TRUE(audioOnly.open(TestMedia::path(QStringLiteral("audioonly.mp4"))));
    EXPECT_LT(audioOnly.videoStreamIndex(), 0);
    EXPECT_GE(audioOnly.audioStreamIndex(), 0);
    EXPECT_TRUE(audioOnly.displaySize().isEmpty());
}

// An empty file and a file that is not media must both fail with a message and leave the format
// closed; a path that does not exist fails with a message too.
TEST(FFmpegFormat, DamagedAndForeignFilesFailWithText)
{
    for (const QString &name : {QStringLiteral("empty.mp4"), QStringLiteral("notavideo.mov")}) {
        FFmpegFormat format;
        QString error;
        EXPECT_FALSE(format.open(TestMedia::path(name), &error)) << name.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(format.isOpen());
    }
    FFmpegFormat missing;
    QString error;
    EXPECT_FALSE(missing.open(QStringLiteral("/nonexistent/folder/clip.mp4"), &error));
    EXPECT_FALSE(error.isEmpty());

    // A truncated file may open (its header is whole) but decoding must end cleanly.
    FFmpegVideoDecoder decoder;
    // Opening may fail or succeed here, so the checks run only if it opened; the cap of 1000
    // frames keeps a decoder that never reports its end from hanging the test.
    if (decoder.open(TestMedia::path(QStringLiteral("truncated.mp4")), 2)) {
        int frames = 0;
        while (decoder.decodeNextFrame() && frames < 1000)
            ++frames;
        EXPECT_LT(frames, 1000);
        // The return value is ignored on purpose: only a clean return is required.
        decoder.seekExact(1.5); // may fail; must not crash
    }
}

// A name with a colon like http:clip.mp4 could be taken by FFmpeg as a protocol prefix; the copy
// must still open as a file on disk.
TEST(FFmpegFormat, ProtocolLookingNamesStayLocalFiles)
{
    QTemporaryDir dir;
    const QString copy = TestMedia::copyTo(QStringLiteral("noaudio.mp4"), dir.path(), QStringLiteral("http:clip.mp4"));
    FFmpegFormat format;
    QString error;
    EXPECT_TRUE(format.open(copy, &error)) << error.toStdString();
}

// Decodes every frame of path in order, then checks that exact seeks show
// the frame on show at each time: the last frame that starts at or before it.
// Targets on frame boundaries, just before them and between two frames, from
// a decoder standing anywhere (backwards, across keyframes, decoding on).
static void expectExactSeeks(const QString &path, int frameCount, const std::vector<int> &targets)
{
    // The reference pass decodes from the start on one thread and keeps each frame's hash and
    // time, indexed by frame number.
    FFmpegVideoDecoder sequential;
    ASSERT_TRUE(sequential.open(path, 1));
    std::vector<QByteArray> hashes;
    std::vector<double> times;
    while (sequential.decodeNextFrame()) {
        hashes.push_back(imageHash(sequential.frameImage()));
        times.push_back(sequential.frameTime());
    }
    // Checks that the reference pass reached the end, so every target index below is inside the
    // record.
    ASSERT_EQ(hashes.size(), size_t(frameCount));
    EXPECT_NEAR(times.front(), 0.0, 1e-6);

    FFmpegVideoDecoder seeker;
    // One decoder serves every target in turn, so each seek starts from wherever the previous one
    // left it: backwards, forwards, across keyframes or one frame on.
    ASSERT_TRUE(seeker.open(path, FFmpegVideoDecoder::oneOffThreadCount()));
    // Both the time and the pixels must match frame n of the reference pass, within a microsecond
    // for the time.
    const auto expectFrame = [&](double seconds, int n) {
        ASSERT_TRUE(seeker.seekExact(seconds)) << seconds;
        EXPECT_NEAR(seeker.frameTime(), times[size_t(n)], 1e-6) << seconds;
        EXPECT_EQ(imageHash(seeker.frameImage()), hashes[size_t(n)]) << seconds;
    };
    for (const int n : targets) {
        SCOPED_TRACE(n);
        // Targets are frame numbers at 30 fps: for n = 60 the seeks go to 2.0 s, 2.0167 s and 2.03
        // s, each expecting frame 60, and to 1.9995 s, expecting frame 59.
        expectFrame(n / 30.0, n);         // on its boundary
        expectFrame((n + 0.5) / 30.0, n); // half way to the next one
        expectFrame((n + 0.9) / 30.0, n); // just before the next one
        if (n > 0)
            expectFrame(n / 30.0 - 0.0005, n - 1); // just before its own start
    }
    // Stepping forward one frame at a time decodes on.
    for (int n = 10; n < 15; ++n)
        expectFrame(n / 30.0, n);
    // Before the first frame: the first; past the end: the last frame.
    expectFrame(0.0, 0);
    // Far past the end, the decoder must still land on the last frame rather than fail.
    expectFrame(600.0, frameCount - 1);
    // Nine tenths of a frame after the last frame starts is still inside the last frame.
    expectFrame(times.back() + 0.9 / 30.0, frameCount - 1);
}

TEST(FFmpegVideoDecoder, ExactSeekLandsOnTheFrameOfThatTime)
{
    // counter.mp4 has 300 frames at 30 fps with keyframes every 60 frames; the targets come in no
    // order, so seeks go both ways, and 59, 60 and 61 straddle a keyframe, as do 120 and 121.
    expectExactSeeks(TestMedia::path(QStringLiteral("counter.mp4")), 300, {250, 61, 60, 59, 0, 299, 120, 121, 1, 200});
}

TEST(FFmpegVideoDecoder, ExactSeekWithReorderedFrames)
{
    // B-frames: decode order differs from presentation order.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bframes.mp4"));
    // 4 s at 30 fps gives the 120 frames the helper expects; up to 3 B-frames and a keyframe every
    // 45 frames put group starts at 45 and 90, which the targets straddle.
    ASSERT_TRUE(TestMedia::lavfiClip(path, QStringLiteral("testsrc=size=320x240:rate=30"), 4,
                                     {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                                      QStringLiteral("medium"), QStringLiteral("-bf"), QStringLiteral("3"), QStringLiteral("-g"),
                                      QStringLiteral("45"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")}));
    expectExactSeeks(path, 120, {100, 46, 45, 44, 0, 119, 90, 91, 1, 62});
}

TEST(FFmpegVideoDecoder, SeekNearTakesAKeyframeWithinTheTolerance)
{
    // counter.mp4: keyframes every 2 s (frames 0, 60, 120, ...).
    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(TestMedia::path(QStringLiteral("counter.mp4")), 1));
    // Tolerance 0.5 s on each side; the lambda turns the frame's time back into a 30 fps frame
    // number.
    const auto near = [&](double seconds) {
        EXPECT_TRUE(decoder.seekNear(seconds, 0.5, 0.5)) << seconds;
        return std::lround(decoder.frameTime() * 30);
    };
    EXPECT_EQ(near(4.3), 120); // the keyframe 0.3 s before
    EXPECT_EQ(near(5.7), 180); // the keyframe 0.3 s after
    EXPECT_EQ(near(5.0), 135); // neither: decoded on from 4.0 s to the span's first frame
    EXPECT_EQ(near(0.01), 0);
    EXPECT_EQ(near(9.99), 285);
    EXPECT_EQ(near(12.0), 299); // past the end: the last frame
    // Where a keyframe lies in the span only that one frame is decoded; at 5.0 s the decoder goes
    // from frame 120 to frame 135, 15 frames, so the estimate must be more than 10.
    EXPECT_EQ(FFmpegVideoDecoder::estimatedFramesNear(decoder.format(), 4.3, 0.5, 0.5), 1);
    EXPECT_EQ(FFmpegVideoDecoder::estimatedFramesNear(decoder.format(), 5.7, 0.5, 0.5), 1);
    EXPECT_GT(FFmpegVideoDecoder::estimatedFramesNear(decoder.format(), 5.0, 0.5, 0.5), 10);
}

TEST(FFmpegVideoDecoder, SeekNearDecodesNoFrameNobodySeesOnTheWayToTheSpan)
{
    // bframes.mp4: keyframes every 2 s, B-frames that no frame refers to
    // among the 15 frames from the keyframe at 2.0 s to the span at 2.5 s.
    // Decoder threads hold as many frames in flight: none of them is
    // decoded all the same.
    FFmpegVideoDecoder decoder;
    // Eight decoder threads, as many frames in flight as the comment above counts.
    ASSERT_TRUE(decoder.open(TestMedia::path(QStringLiteral("bframes.mp4")), 8));
    // The span around 3.0 s is 2.5 s to 3.5 s, so the decoder stops at its first frame, frame 75.
    ASSERT_TRUE(decoder.seekNear(3.0, 0.5, 0.5));
    EXPECT_EQ(std::lround(decoder.frameTime() * 30), 75);
    // Frames 60 to 75 inclusive are 16; fewer than 16 frames through the codec means some B-frames
    // on the way were never decoded.
    EXPECT_LT(decoder.codecContext()->frame_number, 16);
    // Frames decoded after it follow each other again.
    ASSERT_TRUE(decoder.seekExact(4.0));
    ASSERT_TRUE(decoder.decodeNextFrame());
    // After an exact seek to 4.0 s and one more frame, the frame before must be the 4.0 s frame
    // itself, not a leftover from the skipped stretch.
    EXPECT_EQ(decoder.previousTimestamp(), decoder.toTimestamp(4.0));
}

TEST(FFmpegVideoDecoder, BacksUpToTheFrameBeforeAndKeepsTheFileWhenTheDecoderCloses)
{
    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(TestMedia::path(QStringLiteral("bframes.mp4")), 2));
    // frameTimestamp is in the stream's time base; it is the reference for the step back below.
    ASSERT_TRUE(decoder.seekExact(1.0));
    const qint64 at = decoder.frameTimestamp();
    ASSERT_TRUE(decoder.decodeNextFrame());
    ASSERT_EQ(decoder.previousTimestamp(), at);
    const qint64 next = decoder.frameTimestamp();
    // backUp returns to the frame shown before the last decodeNextFrame, and only once: a second
    // call fails until another frame is decoded.
    ASSERT_TRUE(decoder.backUp());
    EXPECT_EQ(decoder.frameTimestamp(), at);
    EXPECT_FALSE(decoder.backUp()); // one frame back only
    ASSERT_TRUE(decoder.decodeNextFrame());
    EXPECT_EQ(decoder.frameTimestamp(), next);

    // releaseCodec drops the decoder and its current frame but keeps the open file, so reopenCodec
    // can start again without reading the file anew.
    decoder.releaseCodec();
    EXPECT_FALSE(decoder.isOpen());
    EXPECT_TRUE(decoder.hasFile());
    EXPECT_FALSE(decoder.hasFrame());
    // Reopened on one thread; the exact seek after it must work as on a new decoder.
    ASSERT_TRUE(decoder.reopenCodec(1));
    ASSERT_TRUE(decoder.seekExact(5.0));
    EXPECT_NEAR(decoder.frameTime(), 5.0, 1e-6);

    // The file handed on opens another decoder without being read again.
    FFmpegFormat format = decoder.takeFormat();
    // takeFormat moves the open file out, leaving this decoder without a file.
    EXPECT_FALSE(decoder.hasFile());
    ASSERT_TRUE(format.isOpen());
    FFmpegVideoDecoder second;
    // The moved format is handed over by rvalue, so the second decoder owns it from here.
    ASSERT_TRUE(second.open(std::move(format), 1));
    ASSERT_TRUE(second.seekExact(2.0));
    EXPECT_NEAR(second.frameTime(), 2.0, 1e-6);
}

TEST(FFmpegVideoDecoder, DecodesNoFurtherThanALastTimeYetGivesEveryFrameUpToIt)
{
    // B-frames (frames shown after later ones are decoded), Matroska's
    // worked-out decoding times, HEVC's open groups; frame threads.
    for (const QString &name : {QStringLiteral("bframes.mp4"), QStringLiteral("fmt_mkv.mkv"), QStringLiteral("fmt_hevc10.mp4")}) {
        SCOPED_TRACE(name.toStdString());
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(TestMedia::path(name), 4));
        // Both limits are in stream timestamps: frames from the keyframe before 1.0 s, shown up to
        // 1.5 s.
        const qint64 from = decoder.toTimestamp(1.0);
        const qint64 last = decoder.toTimestamp(1.5);
        std::vector<qint64> expected;
        // The first pass runs without a limit and decodes on to 2.0 s, so every frame shown at or
        // before 1.5 s is collected even where a B-frame comes out after frames decoded later.
        ASSERT_TRUE(decoder.seekToKeyframeBefore(from));
        do {
            if (decoder.frameTimestamp() <= last)
                expected.push_back(decoder.frameTimestamp());
        } while (decoder.frameTimestamp() <= decoder.toTimestamp(2.0) && decoder.decodeNextFrame());
        ASSERT_GT(expected.size(), 10u);

        // With the limit set, the same walk must give exactly the same frames up to it and then
        // report the end.
        decoder.setLastDecoded(last);
        ASSERT_TRUE(decoder.seekToKeyframeBefore(from));
        std::vector<qint64> upToLast;
        int after = 0;
        do {
            if (decoder.frameTimestamp() <= last)
                upToLast.push_back(decoder.frameTimestamp());
            else
                ++after;
        } while (decoder.decodeNextFrame());
        EXPECT_EQ(upToLast, expected);
        EXPECT_TRUE(decoder.atEnd());
        // Only frames decoded before the last one shown may follow it.
        EXPECT_LE(after, decoder.codecContext()->has_b_frames + 1);

        // Without the limit, the next seek decodes on past it.
        decoder.setLastDecoded(std::nullopt);
        ASSERT_TRUE(decoder.seekToKeyframeBefore(from));
        // Without the limit, decoding goes past 2.0 s, so the end must not be reported.
        while (decoder.frameTimestamp() <= decoder.toTimestamp(2.0))
            ASSERT_TRUE(decoder.decodeNextFrame());
        EXPECT_FALSE(decoder.atEnd());
    }
}

// Every field a decoder relies on must come out the same from openForDecoding as from open,
// including the conversion of 1.5 s to the video stream's timestamp.
TEST(FFmpegFormat, OpeningForDecodingAgreesWithReadingTheStreams)
{
    // QuickTime and MP4 headers are taken as they are; the rest is read as open() does.
    for (const QString &name :
         {QStringLiteral("pattern_1080p30.mp4"), QStringLiteral("bframes.mp4"), QStringLiteral("rotated.mp4"), QStringLiteral("dated.mov"),
          QStringLiteral("portrait.mp4"), QStringLiteral("clip.mkv"), QStringLiteral("clip.webm"), QStringLiteral("silence.mp4")}) {
        SCOPED_TRACE(name.toStdString());
        FFmpegFormat full;
        FFmpegFormat quick;
        ASSERT_TRUE(full.open(TestMedia::path(name)));
        ASSERT_TRUE(quick.openForDecoding(TestMedia::path(name)));
        EXPECT_EQ(quick.startTime(), full.startTime());
        EXPECT_DOUBLE_EQ(quick.durationSeconds(), full.durationSeconds());
        EXPECT_DOUBLE_EQ(quick.frameRate(), full.frameRate());
        EXPECT_EQ(quick.displaySize(), full.displaySize());
        EXPECT_EQ(quick.orientation(), full.orientation());
        EXPECT_EQ(quick.videoStreamIndex(), full.videoStreamIndex());
        EXPECT_EQ(quick.audioStreamIndex(), full.audioStreamIndex());
        EXPECT_EQ(quick.toStreamTimestamp(1.5, quick.videoStream()), full.toStreamTimestamp(1.5, full.videoStream()));
    }
    // A file that is not media must fail with a message in this quicker path as well.
    FFmpegFormat broken;
    QString error;
    EXPECT_FALSE(broken.openForDecoding(TestMedia::path(QStringLiteral("notavideo.mov")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(FFmpegFrameConverter, LimitedRangeBlackAndWhiteBecomeFullRange)
{
    const QString white = TestMedia::solidClip(QStringLiteral("white"), 0.2);
    // Each pair is a clip and the level its centre pixel must show on all three channels, within
    // 2.
    for (const auto &[path, expected] : {std::pair{TestMedia::path(QStringLiteral("black.mp4")), 0}, std::pair{white, 255}}) {
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(path, 1));
        ASSERT_TRUE(decoder.seekExact(0.1));
        // Both clips must decode as limited range, so the 0 and 255 below show the levels
        // stretched to full range.
        EXPECT_EQ(decoder.frame()->color_range == AVCOL_RANGE_JPEG, false);
        const QImage image = decoder.frameImage();
        ASSERT_FALSE(image.isNull());
        const QRgb pixel = image.pixel(image.width() / 2, image.height() / 2);
        EXPECT_NEAR(qRed(pixel), expected, 2);
        EXPECT_NEAR(qGreen(pixel), expected, 2);
        EXPECT_NEAR(qBlue(pixel), expected, 2);
    }
}

TEST(FFmpegFrameConverter, FullRangeVideoKeepsItsLevels)
{
    // Mid grey in a full-range file: read as limited range it would come out near 130.
    QTemporaryDir dir;
    const QString grey = fullRangeClip(dir, QStringLiteral("color=c=0x808080:size=320x240:rate=30"));
    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(grey, 1));
    ASSERT_TRUE(decoder.seekExact(0.1));
    // A decoder may mark full range by the range flag or by the yuvj pixel format; either counts.
    const bool fullRange = decoder.frame()->color_range == AVCOL_RANGE_JPEG || decoder.frame()->format == AV_PIX_FMT_YUVJ420P;
    ASSERT_TRUE(fullRange);
    // The centre of the 320x240 clip.
    const QRgb pixel = decoder.frameImage().pixel(160, 120);
    EXPECT_NEAR(qRed(pixel), 128, 1);
    EXPECT_NEAR(qGreen(pixel), 128, 1);
    EXPECT_NEAR(qBlue(pixel), 128, 1);
}

TEST(FFmpegFrameConverter, OddWidthsArePictureToTheLastColumn)
{
    const QString red = TestMedia::solidClip(QStringLiteral("red"), 0.2);
    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(red, 1));
    ASSERT_TRUE(decoder.seekExact(0.1));
    // Odd widths, one pixel wide among them; the first, middle and last columns on the top and
    // bottom rows must all be red within 4, so the last column is picture like the others.
    for (const QSize box : {QSize(159, 200), QSize(1, 1), QSize(317, 240)}) {
        const QImage image = decoder.frameImage(box);
        // fitSize must keep the odd width rather than round it to an even one.
        ASSERT_EQ(image.width() % 2, 1) << box.width();
        for (int x : {0, image.width() / 2, image.width() - 1}) {
            for (int y : {0, image.height() - 1}) {
                const QRgb pixel = image.pixel(x, y);
                EXPECT_NEAR(qRed(pixel), 255, 4) << box.width() << " " << x << "," << y;
                EXPECT_NEAR(qGreen(pixel), 0, 4) << box.width() << " " << x << "," << y;
                EXPECT_NEAR(qBlue(pixel), 0, 4) << box.width() << " " << x << "," << y;
            }
        }
    }
}

TEST(FFmpegFrameConverter, ColoursStayRightWhenTheSizeChanges)
{
    // A converter that made pictures before (another size: a player whose
    // card was resized; the same size again: the next frame) gives the same
    // picture as a new one, 4:2:0 and 4:4:4 alike.
    QTemporaryDir dir;
    const QString fullChroma = dir.filePath(QStringLiteral("444.mp4"));
    ASSERT_TRUE(
        TestMedia::lavfiClip(fullChroma, QStringLiteral("testsrc2=size=1280x720:rate=30"), 0.2,
                             {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv444p")}));
    for (const QString &path : {TestMedia::path(QStringLiteral("pattern_1080p30.mp4")), fullChroma}) {
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(path, 2));
        ASSERT_TRUE(decoder.seekExact(0.1));
        // 480x270 comes back straight after itself and again after 320x180, so the used converter
        // is checked both on a size it just made and on a size it made before.
        const std::vector<QSize> sizes{QSize(640, 360), QSize(480, 270), QSize(480, 270), QSize(320, 180), QSize(480, 270)};
        FFmpegFrameConverter used;
        std::vector<QImage> images;
        for (const QSize size : sizes)
            images.push_back(decoder.frameImage(used, size));
        for (size_t i = 0; i < sizes.size(); ++i) {
            FFmpegFrameConverter fresh;
            // A new converter for each size is the reference the used one must match hash for
            // hash.
            const QImage expected = decoder.frameImage(fresh, sizes[i]);
            ASSERT_EQ(images[i].size(), expected.size());
            EXPECT_EQ(imageHash(images[i]), imageHash(expected)) << path.toStdString() << " " << i;
        }
    }
}

TEST(FFmpegFrameConverter, PicturesSplitAmongThreadsAreTheSameAsOnOne)
{
    // Down and up, an odd width, a full-range source and a quarter turn; the
    // same converters go on across sizes and files.
    QTemporaryDir dir;
    const QString fullRange = fullRangeClip(dir, QStringLiteral("testsrc2=size=640x360:rate=30"));
    FFmpegFrameConverter one;
    // The same two converters carry on across every size and file, so state kept from one picture
    // must not change the next.
    FFmpegFrameConverter four(4);
    for (const QString &path :
         {TestMedia::path(QStringLiteral("pattern_1080p30.mp4")), fullRange, TestMedia::path(QStringLiteral("rotated.mp4"))}) {
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(path, 2));
        ASSERT_TRUE(decoder.seekExact(0.1));
        // 1000x562 comes first and last, so it is made again after the 4000x4000 enlargement and
        // the odd 317 width.
        for (const QSize size : {QSize(1000, 562), QSize(317, 240), QSize(1920, 1080), QSize(4000, 4000), QSize(1000, 562)}) {
            const QImage expected = decoder.frameImage(one, size);
            const QImage split = decoder.frameImage(four, size);
            ASSERT_FALSE(expected.isNull());
            ASSERT_EQ(split.size(), expected.size()) << path.toStdString() << " " << size.width();
            EXPECT_EQ(imageHash(split), imageHash(expected)) << path.toStdString() << " " << size.width();
        }
    }
}

TEST(FFmpegFrameConverter, FitsWithoutEnlargingAndTurnsUpright)
{
    EXPECT_EQ(FFmpegFrameConverter::fitSize({1920, 1080}, {480, 270}), QSize(480, 270));
    // 1080x1920 in 480x270: the height limits, 270 / 1920 = 0.140625, and 1080 * 0.140625 =
    // 151.875 rounds to 152.
    EXPECT_EQ(FFmpegFrameConverter::fitSize({1080, 1920}, {480, 270}), QSize(152, 270));
    // A picture that already fits is not enlarged, and an empty box leaves the size as it is.
    EXPECT_EQ(FFmpegFrameConverter::fitSize({320, 240}, {480, 270}), QSize(320, 240));
    EXPECT_EQ(FFmpegFrameConverter::fitSize({320, 240}, {}), QSize(320, 240));
    // 4000x2 in 480 wide scales the height to 0.24, which comes out as 1, not zero.
    EXPECT_EQ(FFmpegFrameConverter::fitSize({4000, 2}, {480, 270}), QSize(480, 1));

    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(TestMedia::path(QStringLiteral("rotated.mp4")), 2));
    ASSERT_TRUE(decoder.seekExact(0.5));
    // The quarter turn makes the frame 1080x1920 before fitting, so the 480x270 box gives 152x270.
    const QImage image = decoder.frameImage(QSize(480, 270));
    EXPECT_EQ(image.size(), QSize(152, 270));
    const QImage full = decoder.frameImage();
    EXPECT_EQ(full.size(), QSize(1080, 1920));
}

TEST(FFmpegAudioDecoder, MonoPlaysAtFullLevelOnBothChannelsWhenMappedDirectly)
{
    const QString path = TestMedia::path(QStringLiteral("audioonly.mp4"));
    FFmpegAudioFormat direct;
    direct.sampleRate = 44100;
    direct.channels = 2;
    QString error;
    // Direct mapping copies the mono channel to both outputs at its own level.
    const auto buffer = FFmpegAudioDecoder::decodeAll(path, direct, &error);
    ASSERT_TRUE(buffer) << error.toStdString();
    EXPECT_NEAR(buffer->durationSeconds(), 2.0, 0.1);
    const double left = maxAbsSample(*buffer, 0);
    EXPECT_GT(left, 0.05);
    // The right channel is the same sound as the left, to within a millionth.
    EXPECT_NEAR(maxAbsSample(*buffer, 1), left, 1e-6);

    FFmpegAudioFormat resampler = direct;
    resampler.mapping = FFmpegAudioFormat::ChannelMapping::Resampler;
    const auto attenuated = FFmpegAudioDecoder::decodeAll(path, resampler);
    ASSERT_TRUE(attenuated);
    // The resampler's mixing must come out below 0.8 of the direct level.
    EXPECT_LT(maxAbsSample(*attenuated, 0), left * 0.8);
}

TEST(FFmpegAudioDecoder, MonoInt16AtLowRateAndFailures)
{
    FFmpegAudioFormat format;
    format.sampleRate = 8000;
    format.channels = 1;
    format.sampleType = FFmpegAudioFormat::SampleType::Int16;
    format.mapping = FFmpegAudioFormat::ChannelMapping::MeanToMono;
    // Int16 mono at 8 kHz: 4 s of sound is 32000 frames, within 800.
    const auto buffer = FFmpegAudioDecoder::decodeAll(TestMedia::path(QStringLiteral("burst.mp4")), format);
    ASSERT_TRUE(buffer);
    EXPECT_NEAR(double(buffer->frameCount()), 4.0 * 8000, 800);
    // Silent before the burst at 2.0 s, loud inside it.
    int quietPeak = 0, burstPeak = 0;
    for (qint64 i = 0; i < buffer->frameCount(); ++i) {
        const int v = std::abs(int(buffer->int16Samples()[i]));
        // Below 1.9 s (15200 frames) must be quiet; from 2.1 s to 2.4 s (16800 to 19200 frames)
        // loud; the tenth of a second on each side keeps the burst's edges out of both.
        if (i < 8000 * 19 / 10)
            quietPeak = std::max(quietPeak, v);
        else if (i > 8000 * 21 / 10 && i < 8000 * 24 / 10)
            burstPeak = std::max(burstPeak, v);
    }
    EXPECT_LT(quietPeak, 100);
    EXPECT_GT(burstPeak, 25000);

    QString error;
    // A file with no sound stream fails with a message; so does a file that is not media.
    EXPECT_FALSE(FFmpegAudioDecoder::decodeAll(TestMedia::path(QStringLiteral("noaudio.mp4")), format, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(FFmpegAudioDecoder::decodeAll(TestMedia::path(QStringLiteral("notavideo.mov")), format));
    // The cancel flag is already set before the call, so decoding must give nothing.
    std::atomic_bool cancel{true};
    EXPECT_FALSE(FFmpegAudioDecoder::decodeAll(TestMedia::path(QStringLiteral("burst.mp4")), format, &error, &cancel));
}

TEST(PixelBufferPool, ReusesFreedBuffersOfTheSameSizeWithinItsBound)
{
    // The bound is 3000 bytes of freed buffers kept for reuse.
    PixelBufferPool pool(3000);
    void *first = pool.take(1000);
    ASSERT_NE(first, nullptr);
    // Buffers are aligned to 32 bytes.
    EXPECT_EQ(reinterpret_cast<quintptr>(first) % 32, 0u);
    std::memset(first, 0x5a, 1000); // the whole buffer is the caller's
    pool.give(first);
    // keptBytes counts only freed buffers waiting in the pool; taking one back removes it from the
    // count.
    EXPECT_EQ(pool.keptBytes(), 1000u);
    EXPECT_EQ(pool.take(1000), first);
    EXPECT_EQ(pool.keptBytes(), 0u);

    // Another size gets a buffer of its own; past the bound the oldest go.
    void *other = pool.take(500);
    EXPECT_NE(other, first);
    void *second = pool.take(1000);
    void *third = pool.take(1000);
    pool.give(first);
    pool.give(other);
    pool.give(second);
    // Kept now: first (1000), other (500) and second (1000), 2500 bytes in all.
    EXPECT_EQ(pool.keptBytes(), 2500u);
    pool.give(third);
    // Giving third makes 3500, over 3000, so the oldest, first, is let go, back to 2500.
    EXPECT_EQ(pool.keptBytes(), 2500u); // the first went
    void *again = pool.take(1000);
    EXPECT_TRUE(again == second || again == third);
    pool.give(again);
    // A buffer larger than the bound is not kept.
    pool.give(pool.take(4000));
    EXPECT_EQ(pool.keptBytes(), 2500u);

    // Buffers of pictures the player shows (mapped from the system whole).
    PixelBufferPool large(8u << 20);
    // 4096 * 562 = 2301952 bytes, well inside the 8 MiB bound.
    const std::size_t pictureBytes = 4096u * 562;
    void *picture = large.take(pictureBytes);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(reinterpret_cast<quintptr>(picture) % 32, 0u);
    std::memset(picture, 0xa5, pictureBytes);
    large.give(picture);
    EXPECT_EQ(large.take(pictureBytes), picture);
    large.give(picture);
    // 16 MiB is more than the 8 MiB bound, so only the picture buffer stays kept.
    large.give(large.take(16u << 20)); // too large to keep: back to the system
    EXPECT_EQ(large.keptBytes(), pictureBytes);
}

TEST(PixelBufferPool, PicturesGiveTheirMemoryBackForTheNextOnes)
{
    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(TestMedia::path(QStringLiteral("counter.mp4")), 1));
    ASSERT_TRUE(decoder.seekExact(1.0));
    // kept holds its pixel buffer for the whole test, so it cannot be handed out again.
    const QImage kept = decoder.frameImage(QSize(160, 120));
    const uchar *keptPixels = kept.constBits();
    const uchar *pixels = nullptr;
    {
        // shown goes out of scope at the closing brace, giving its buffer back before the next
        // frame is made.
        const QImage shown = decoder.frameImage(QSize(160, 120));
        pixels = shown.constBits();
        EXPECT_NE(pixels, keptPixels);
    }
    ASSERT_TRUE(decoder.decodeNextFrame());
    const QImage next = decoder.frameImage(QSize(160, 120));
    // The next picture of the same size reuses the buffer shown gave back.
    EXPECT_EQ(next.constBits(), pixels);
    EXPECT_NE(imageHash(next), imageHash(kept)); // a picture of its own, not the one before
}

TEST(FFmpegAudioDecoder, ASoundTrackThatChangesRateAndChannelsMidwayIsReadToItsEnd)
{
    // Two MPEG-TS files joined byte for byte, as a recorder that restarts
    // its sound writes: 3 s of mono 22.05 kHz, then 3 s of stereo 48 kHz.
    QTemporaryDir dir;
    QByteArray joined;
    // Each entry is a lavfi source and a channel count split at the bar.
    for (const QString &part : {QStringLiteral("sine=frequency=600:sample_rate=22050:duration=3|1"),
                                QStringLiteral("sine=frequency=300:sample_rate=48000:duration=3|2")}) {
        // The same part file is written and read back in each round; reading straight after
        // writing keeps each part's bytes.
        const QString path = dir.filePath(QStringLiteral("part.ts"));
        ASSERT_TRUE(TestMedia::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), part.section(u'|', 0, 0),
                                          QStringLiteral("-ac"), part.section(u'|', 1), QStringLiteral("-c:a"), QStringLiteral("mp2"),
                                          QStringLiteral("-f"), QStringLiteral("mpegts"), path}));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        joined += file.readAll();
    }
    const QString path = dir.filePath(QStringLiteral("joined.ts"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(joined) == joined.size());
    out.close();

    FFmpegAudioFormat format;
    format.sampleRate = 48000;
    format.channels = 2;
    QString error;
    const auto whole = FFmpegAudioDecoder::decodeAll(path, format, &error);
    ASSERT_TRUE(whole) << error.toStdString();
    EXPECT_NEAR(whole->durationSeconds(), 6.0, 0.1);
    // The mono part plays at the sine source's level on both channels; the
    // stereo part at the level ffmpeg spreads it over two channels (-3 dB).
    for (const auto &[from, level] : {std::pair{0.5, 0.125}, std::pair{3.5, 0.125 / std::sqrt(2.0)}}) {
        FFmpegAudioBuffer part = *whole;
        // One second of sound from the given time: for 0.5 s it starts 24000 frames in and runs
        // 48000 frames, the bytes counted by the format's frame size.
        part.data = whole->data.mid(qsizetype(from * 48000) * format.bytesPerFrame(), 48000 * format.bytesPerFrame());
        EXPECT_NEAR(maxAbsSample(part, 0), level, 0.01) << from;
        EXPECT_NEAR(maxAbsSample(part, 1), level, 0.01) << from;
    }

    AudioStreamDecoder stream;
    ASSERT_EQ(stream.open(path, format), AudioStreamDecoder::OpenResult::Opened);
    QByteArray streamed;
    // The streaming decoder must give byte for byte what decodeAll gave, across the change of rate
    // and channels; the callback appends each block and returns true every time.
    EXPECT_TRUE(stream.readAll([&](const void *samples, qint64 frames) {
        streamed.append(static_cast<const char *>(samples), frames * format.bytesPerFrame());
        return true;
    }));
    EXPECT_EQ(streamed, whole->data);
}
