// When each decoded frame is on show: a frame lasts until the next one
// starts, whatever duration it is given, and every frame keeps its own time
// when the frames nobody sees are skipped on the way to a target.
#include "media/decode/FFmpegVideoDecoder.h"
#include "support/FileBytes.h"
#include "support/FrameNumberStrip.h"
#include "support/TestMedia.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

const QSize pictureSize(160, 90);

// Every frame of the file decoded in order: its frame number by its start.
std::map<qint64, int> framesInOrder(const QString &path)
{
    std::map<qint64, int> frames;
    FFmpegVideoDecoder decoder;
    EXPECT_TRUE(decoder.open(path, 1));
    while (decoder.decodeNextFrame())
        frames[decoder.frameTimestamp()] = FrameNumberStrip::read(decoder.frameImage(pictureSize));
    return frames;
}

QStringList picture(int frames)
{
    return QStringLiteral("-f lavfi -i testsrc=size=320x180:rate=30 -frames:v %1 -vf %2")
        .arg(frames)
        .arg(FrameNumberStrip::filter())
        .split(' ');
}

// A browser's recording: WebM written to a pipe whose blocks state no
// duration and whose pictures step unevenly (every fifth one comes 19 ms
// late, so that the one before it lasts 52 ms and it lasts 14 ms), 60
// frames, a keyframe every 30. Empty when it cannot be made.
QString unevenWebm(const QTemporaryDir &dir)
{
    const QString even = dir.filePath(QStringLiteral("even.webm"));
    const QString path = dir.filePath(QStringLiteral("uneven.webm"));
    if (!TestMedia::runFfmpeg(picture(60) + TestMedia::words("-c:v libvpx -deadline realtime -g 30") << even)
        || !TestMedia::runFfmpeg(QStringList{QStringLiteral("-i"), even}
                                     + TestMedia::words("-c copy -bsf:v setts=ts=TS+if(eq(mod(N\\,5)\\,1)\\,19\\,0) -seekable 0 -f webm")
                                 << path))
        return {};
    // The header's default duration, which blocks without their own take,
    // becomes a Void element of the same size.
    const bool patched = FileBytes::patch(path, [](QByteArray &bytes) {
        const qsizetype at = bytes.indexOf(QByteArray::fromHex("23E38384"));
        if (at < 0)
            return false;
        bytes.replace(at, 8, QByteArray::fromHex("EC86000000000000"));
        return true;
    });
    return patched ? path : QString();
}

// The uneven WebM and its frames in order.
class UnevenFrameTimes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = unevenWebm(dir);
        ASSERT_FALSE(path.isEmpty());
        frames = framesInOrder(path);
        ASSERT_EQ(frames.size(), 60u);
    }

    QTemporaryDir dir;
    QString path;
    std::map<qint64, int> frames;
};

} // namespace

TEST_F(UnevenFrameTimes, AFrameWithoutItsOwnDurationEndsWhereTheNextStarts)
{

    // Swept from start to end as the pointer crosses a card: asked just after
    // each frame starts, the decoder shows that frame.
    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(path, 1));
    for (auto frame = frames.begin(); frame != frames.end(); ++frame) {
        const double seconds = decoder.toSeconds(frame->first) + 0.002;
        ASSERT_TRUE(decoder.seekExact(seconds)) << seconds;
        EXPECT_EQ(decoder.frameTimestamp(), frame->first) << seconds;
        EXPECT_EQ(FrameNumberStrip::read(decoder.frameImage(pictureSize)), frame->second) << seconds;
        // Its end is known only once the next frame is.
        const auto next = std::next(frame);
        if (next != frames.end() && decoder.frameEndTimestamp() != AV_NOPTS_VALUE) {
            EXPECT_EQ(decoder.frameEndTimestamp(), next->first) << seconds;
        }
    }
}

TEST_F(UnevenFrameTimes, TheFrameOnShowDoesNotDependOnWhetherTheNextWasDecoded)
{

    // Each short frame (14 ms, where the rate's step is 33 ms) with the time
    // 5 ms into the frame after it: the step guessed for the short frame
    // would run past that time.
    int checked = 0;
    for (auto frame = std::next(frames.begin()); std::next(frame) != frames.end(); ++frame) {
        const auto next = std::next(frame);
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(path, 1));
        if (decoder.toSeconds(next->first) - decoder.toSeconds(frame->first) > 0.02)
            continue;
        ++checked;
        const double seconds = decoder.toSeconds(next->first) + 0.005;
        const qint64 target = decoder.toTimestamp(seconds);
        // A decoder standing on the short frame, the next one not decoded yet
        // (its own landing from the keyframe stopped there), does not know
        // where the frame ends.
        ASSERT_TRUE(decoder.seekExact(decoder.toSeconds(frame->first)));
        ASSERT_EQ(decoder.frameTimestamp(), frame->first);
        EXPECT_EQ(decoder.frameEndTimestamp(), AV_NOPTS_VALUE) << seconds;
        EXPECT_FALSE(decoder.covers(target)) << seconds;
        // Once the next frame was decoded and the decoder stepped back, the
        // short frame's end is the next frame's start.
        ASSERT_TRUE(decoder.decodeNextFrame());
        ASSERT_TRUE(decoder.backUp());
        EXPECT_EQ(decoder.frameEndTimestamp(), next->first) << seconds;
        EXPECT_FALSE(decoder.covers(target)) << seconds;
        ASSERT_TRUE(decoder.seekExact(seconds));
        EXPECT_EQ(FrameNumberStrip::read(decoder.frameImage(pictureSize)), next->second) << seconds;
        // A fresh landing there from the keyframe shows the same frame.
        FFmpegVideoDecoder fresh;
        ASSERT_TRUE(fresh.open(path, 1));
        ASSERT_TRUE(fresh.seekExact(seconds));
        EXPECT_EQ(fresh.frameTimestamp(), next->first) << seconds;
    }
    EXPECT_EQ(checked, 12);
}

TEST(FrameTimes, FramesTimedByTheirPlaceInTheOutputKeepTheirTimesWhenOthersAreSkipped)
{
    // AVI stores no presentation times: the decoder times its H.264 frames
    // with B-frames by the packet sent as each comes out. One keyframe, so
    // that the frames skipped lie between every two that are shown.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bframes.avi"));
    ASSERT_TRUE(TestMedia::runFfmpeg(picture(90) + TestMedia::words("-c:v libx264 -preset medium -bf 3 -g 300") << path));
    const std::map<qint64, int> frames = framesInOrder(path);
    ASSERT_EQ(frames.size(), 90u);

    // Each frame that comes out, while frames are skipped and after, is the
    // one decoded in order at its time.
    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(path, 1));
    decoder.setSkipNonReference(true);
    for (int count = 0; decoder.decodeNextFrame(); ++count) {
        if (count == 40)
            decoder.setSkipNonReference(false);
        ASSERT_TRUE(frames.count(decoder.frameTimestamp())) << decoder.frameTimestamp();
        EXPECT_EQ(FrameNumberStrip::read(decoder.frameImage(pictureSize)), frames.at(decoder.frameTimestamp())) << decoder.frameTimestamp();
    }
}

TEST_F(UnevenFrameTimes, ALandingLearnsFromThePacketsSentWhereItsFrameEndsAndWhichFrameCameBefore)
{
    const auto on = std::next(frames.begin(), 40);
    const auto next = std::next(on);

    // Between two frames, with frame threads: the packets they were sent
    // tell where the frame on show ends, so the next is not decoded for it.
    FFmpegVideoDecoder threaded;
    ASSERT_TRUE(threaded.open(path, 4));
    const quint64 before = FFmpegVideoDecoder::framesDecodedInProcess();
    ASSERT_TRUE(threaded.seekExact((threaded.toSeconds(on->first) + threaded.toSeconds(next->first)) / 2));
    EXPECT_EQ(threaded.frameTimestamp(), on->first);
    EXPECT_EQ(threaded.frameEndTimestamp(), next->first);
    EXPECT_EQ(FFmpegVideoDecoder::framesDecodedInProcess() - before, 11u); // from the keyframe at frame 30

    // Right after frames nobody sees were skipped, the frame before the one
    // that comes out is known from the times sent.
    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(path, 1));
    decoder.setSkipNonReference(true);
    while (decoder.decodeNextFrame() && decoder.frameTimestamp() < std::prev(on)->first) {
    }
    decoder.setSkipNonReference(false);
    ASSERT_TRUE(decoder.decodeNextFrame());
    ASSERT_TRUE(decoder.decodeNextFrame());
    ASSERT_EQ(decoder.frameTimestamp(), next->first);
    ASSERT_TRUE(decoder.previousTimestamp());
    EXPECT_EQ(*decoder.previousTimestamp(), on->first);
}
