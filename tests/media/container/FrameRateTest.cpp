// The rate a video's pictures step at, whatever its header or its blocks'
// durations claim: the card shows it, the player drops and steps by it.
#include "media/decode/FFmpegVideoDecoder.h"
#include "media/container/MediaProbe.h"
#include "media/container/PictureSpacing.h"
#include "support/FieldCodedH264.h"
#include "support/FileBytes.h"
#include "support/TestMedia.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(FrameRate, PicturesStepAtTheRateTheFileRecords)
{
    const struct
    {
        const char *name;
        const char *rate; // the source's
        int frames;
        const char *coding;
        const char *copying;     // a second pass, its packets copied
        quint32 defaultDuration; // nanoseconds, set in Matroska's header (FFmpeg's rate and blocks' durations)
        bool headerOnly;         // cut after the movie header: a track without frames
        double expected;
    } cases[] = {
        {"blocks.mkv", "30", 30, "-c:v libx264 -preset ultrafast", "", 1000000, false, 30},
        // 29.97 in milliseconds, claimed at the nearest millisecond (30.30).
        {"ntsc.webm", "30000/1001", 21, "-c:v libvpx-vp9", "", 33000000, false, 30000.0 / 1001},
        // The last of 12 frames lasts a tick: FFmpeg's average is 26.18.
        {"short.mp4", "24", 12, "-c:v libx264 -preset ultrafast", "-bsf:v setts=duration=if(eq(N\\,11)\\,1\\,DURATION)", 0, false, 24},
        // A phone's: 1/30 s in 1/600, a few frames dropped, a step a tick long.
        {"gaps.mp4", "30", 60,
         "-c:v libx264 -preset ultrafast -vf select='not(eq(n\\,10)+eq(n\\,11)+eq(n\\,40))' -fps_mode passthrough "
         "-video_track_timescale 600 -bsf:v setts=ts=TS+if(gte(N\\,30)\\,1\\,0)",
         "", 0, false, 30},
        {"init.mp4", "30", 30, "-c:v libx264 -preset ultrafast -movflags frag_keyframe+empty_moov", "", 0, true, 0},
        // MPEG-TS whose pictures step 0.04 s while the timing its H.264
        // states (and FFmpeg's average from it) is 24 a second.
        {"broadcast.mts", "25", 50, "-c:v libx264 -preset ultrafast -bsf:v h264_metadata=tick_rate=48 -f mpegts", "", 0, false, 25},
    };
    QTemporaryDir dir;
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const QString path = dir.filePath(QString::fromLatin1(test.name));
        const QString made = *test.copying ? path + QStringLiteral(".source.mp4") : path;
        ASSERT_TRUE(TestMedia::runFfmpeg(TestMedia::words("-f lavfi -i")
                                         << QStringLiteral("testsrc2=size=160x120:rate=%1").arg(QLatin1String(test.rate))
                                         << QStringLiteral("-frames:v") << QString::number(test.frames) << TestMedia::words(test.coding)
                                         << made));
        if (*test.copying) {
            ASSERT_TRUE(TestMedia::runFfmpeg(QStringList{QStringLiteral("-i"), made} + TestMedia::words("-c copy")
                                             + TestMedia::words(test.copying) + QStringList{path}));
        }
        ASSERT_TRUE(FileBytes::patch(path, [&](QByteArray &bytes) {
            const qsizetype duration = bytes.indexOf(QByteArray::fromHex("23E38384"));
            if (test.defaultDuration && duration >= 0)
                FileBytes::setU32(bytes, duration + 4, test.defaultDuration);
            const qint64 moov = FileBytes::box(bytes, "moov");
            if (test.headerOnly && moov > 0)
                bytes.truncate(moov + FileBytes::u32(bytes, moov));
            return (!test.defaultDuration || duration >= 0) && (!test.headerOnly || moov > 0);
        }));
        {
            // The rate the header claims is another (its average, or its time scale).
            FFmpegFormat format;
            ASSERT_TRUE(format.open(path));
            const AVStream *video = format.videoStream();
            const AVRational claimed = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
            ASSERT_GT(std::abs(av_q2d(claimed) - test.expected), 0.01);
        }

        EXPECT_NEAR(MediaProbe::probeClip(path).frameRate, test.expected, 1e-9);
        FFmpegVideoDecoder decoder;
        if (decoder.open(path, 1)) {
            EXPECT_NEAR(decoder.frameRate(), test.expected, 1e-9);
        }
    }
}

TEST(FrameRate, PicturesWithoutASharedSpacingStepAtTheirCountOverTheirSpan)
{
    // 4 pictures over 0.5 s, the last one's 0.2 s included.
    const PictureSpacing varying = PictureSpacing::measure({{0, 0}, {100, 0}, {250, 0}, {300, 200}}, AVRational{1, 1000}, {});
    EXPECT_NEAR(varying.frameRate(), 8.0, 1e-9);
    EXPECT_NEAR(varying.spanSeconds(), 0.5, 1e-9);
}

TEST(FrameRate, InterlacedPicturesStepAtThePicturesNotTheFields)
{
    // A camcorder's 1080i, each picture two field packets 0.02 s apart; the
    // same pictures coded as frames of macroblock pairs, and progressive.
    QTemporaryDir dir;
    const QString fields = dir.filePath(QStringLiteral("fields.mts"));
    ASSERT_TRUE(FieldCodedH264::make(fields, 13, 64, 64));
    const QString frames = dir.filePath(QStringLiteral("mbaff.mts"));
    ASSERT_TRUE(TestMedia::runFfmpeg(TestMedia::words("-f lavfi -i testsrc2=size=64x64:rate=25 -frames:v 13 -pix_fmt yuv420p -c:v libx264 "
                                                      "-flags +ildct -x264-params tff=1 -f mpegts")
                                     << frames));
    const QString progressive = dir.filePath(QStringLiteral("progressive.mts"));
    ASSERT_TRUE(TestMedia::runFfmpeg(TestMedia::words("-f lavfi -i testsrc2=size=64x64:rate=25 -frames:v 13 -c:v libx264 -f mpegts")
                                     << progressive));
    // A broadcast entered at a keyframe that is no IDR picture (the 21st
    // of 40): the picture after it, shown before it, refers to one before
    // and is not shown.
    const QString entered = dir.filePath(QStringLiteral("entered.mts"));
    ASSERT_TRUE(TestMedia::runFfmpeg(TestMedia::words("-f lavfi -i testsrc2=size=64x64:rate=25 -frames:v 40 -pix_fmt yuv420p -c:v libx264 "
                                                      "-x264-params open-gop=1:keyint=20:min-keyint=20:scenecut=0:bframes=2:b-adapt=0 "
                                                      "-f mpegts")
                                     << entered));
    std::vector<qint64> keyframes; // where their packets start
    {
        FFmpegFormat format;
        ASSERT_TRUE(format.open(fields));
        // FFmpeg states the field rate.
        ASSERT_NEAR(av_q2d(format.videoStream()->r_frame_rate), 50, 1e-9);
        FFmpegFormat broadcast;
        ASSERT_TRUE(broadcast.open(entered));
        FFmpegPacketPtr packet = makeFFmpegPacket();
        while (av_read_frame(broadcast.context(), packet.get()) >= 0) {
            if (packet->flags & AV_PKT_FLAG_KEY)
                keyframes.push_back(packet->pos);
            av_packet_unref(packet.get());
        }
    }
    ASSERT_EQ(keyframes.size(), 2u);
    ASSERT_TRUE(FileBytes::patch(entered, [&](QByteArray &bytes) {
        bytes.remove(keyframes[0], keyframes[1] - keyframes[0]); // the tables before the first kept
        return true;
    }));

    for (const auto &[path, count] : {std::pair{fields, 13}, {frames, 13}, {progressive, 13}, {entered, 20}}) {
        SCOPED_TRACE(path.toStdString());
        const ProbeResult probe = MediaProbe::probeClip(path);
        EXPECT_NEAR(probe.frameRate, 25, 1e-9);
        EXPECT_NEAR(probe.duration, count * 0.04, 1e-3);
        EXPECT_EQ(probe.height, 64);
        // The pictures come out of the decoder 0.04 s apart from 0.
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(path, 1));
        EXPECT_NEAR(decoder.frameRate(), 25, 1e-9);
        int pictures = 0;
        while (decoder.decodeNextFrame()) {
            EXPECT_NEAR(decoder.frameTime(), pictures * 0.04, 1e-3);
            // Where it is known, a picture ends where the next one starts,
            // never at its second field.
            if (const qint64 end = decoder.frameEndTimestamp(); end != AV_NOPTS_VALUE) {
                EXPECT_NEAR(decoder.toSeconds(end), (pictures + 1) * 0.04, 1e-3) << pictures;
            }
            ++pictures;
        }
        EXPECT_EQ(pictures, count);
    }
}
