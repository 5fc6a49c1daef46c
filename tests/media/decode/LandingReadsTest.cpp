// What a landing reads of its file: about the frames it decodes, whatever
// the container interleaves with them.
#include "media/decode/FFmpegVideoDecoder.h"
#include "support/FrameNumberStrip.h"
#include "support/ProcessReads.h"
#include "support/TestMedia.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QSize pictureSize(160, 90);
} // namespace

TEST(LandingReads, EachFrameOfAnAllIntraCameraFileIsReadOnceGoingBackwards)
{
    // A compact camera's MJPEG AVI with its index: each second of PCM sound
    // in one chunk, before that second's pictures.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("camera.avi"));
    ASSERT_TRUE(TestMedia::runFfmpeg(TestMedia::words("-f lavfi -i testsrc2=size=1920x1080:rate=30 -f lavfi -i "
                                                      "sine=sample_rate=44100:samples_per_frame=44100 -t 2 -vf")
                                     << FrameNumberStrip::filter() << TestMedia::words("-c:v mjpeg -q:v 1 -c:a pcm_s16le") << path));
    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(path, 1));
    ASSERT_TRUE(decoder.isIntraOnly());

    // Every frame from the last to the first, each decoded alone as the
    // reverse shuttle's reader does: the right picture at its time, for
    // about the bytes of the frames (the demuxer's seek would read the
    // pictures since the sound's chunk too, some ten times the file).
    const qint64 before = processBytesRead();
    for (int frame = 59; frame >= 0; --frame) {
        const qint64 timestamp = decoder.toTimestamp((frame + 0.5) / 30.0);
        ASSERT_TRUE(decoder.decodeKeyframeAlone(timestamp)) << frame;
        EXPECT_EQ(FrameNumberStrip::read(decoder.frameImage(pictureSize)), frame);
        EXPECT_NEAR(decoder.frameTime(), frame / 30.0, 1e-3);
        EXPECT_EQ(decoder.isFirstFrame(), frame == 0);
    }
    EXPECT_LE(processBytesRead() - before, QFileInfo(path).size() * 3 / 2);

    // Decoding on in order after such a frame: from a seek, as always.
    ASSERT_TRUE(decoder.seekExact(1.0));
    for (int frame = 30; frame < 35; ++frame) {
        EXPECT_EQ(FrameNumberStrip::read(decoder.frameImage(pictureSize)), frame);
        ASSERT_TRUE(decoder.decodeNextFrame());
    }
}

TEST(LandingReads, ALandingInAFileOfOneKeyframeReadsItOnce)
{
    // A recording of one group: a keyframe at the start and none after.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one-keyframe.webm"));
    ASSERT_TRUE(TestMedia::runFfmpeg(TestMedia::words("-f lavfi -i testsrc2=size=640x360:rate=25 -t 12 -vf")
                                     << FrameNumberStrip::filter()
                                     << TestMedia::words("-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 4M -g 1000") << path));
    const qint64 size = QFileInfo(path).size();

    // The first reader of the file finds it holds one keyframe (reading it
    // through once) and lands a quarter in from that keyframe.
    qint64 before = processBytesRead();
    FFmpegVideoDecoder first;
    ASSERT_TRUE(first.open(path, 1));
    ASSERT_TRUE(first.seekExact(3.0));
    EXPECT_EQ(FrameNumberStrip::read(first.frameImage(pictureSize)), 75);
    EXPECT_LE(processBytesRead() - before, size * 3 / 2);

    // Every reader after it decodes from the keyframe once: about the bytes
    // up to its target.
    for (const double seconds : {6.0, 9.0, 2.0}) {
        before = processBytesRead();
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(path, 1));
        ASSERT_TRUE(decoder.seekExact(seconds));
        EXPECT_EQ(FrameNumberStrip::read(decoder.frameImage(pictureSize)), int(seconds * 25));
        EXPECT_LE(processBytesRead() - before, qint64(size * (seconds / 12.0 + 0.25))) << seconds;
    }
}
