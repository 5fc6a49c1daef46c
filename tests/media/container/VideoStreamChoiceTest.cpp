// Which video stream of a file is its clip: broadcast captures declare video
// streams that carry no packet, before the one that holds the pictures or
// with none at all.
#include "media/container/MediaProbe.h"
#include "media/decode/FFmpegVideoDecoder.h"
#include "support/TestMedia.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(VideoStreamChoice, TheVideoStreamOfAClipIsTheOneThatHoldsPictures)
{
    // An MPEG-TS capture whose first program declares a video stream like
    // its pictures' that carries no packet, beside the sound; the pictures
    // follow in a second program, or nowhere.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mts"));
    ASSERT_TRUE(TestMedia::runFfmpeg(TestMedia::words("-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=r=48000 -t 2 "
                                                      "-c:v libx264 -preset ultrafast -g 25 -c:a mp2 -f mpegts")
                                     << source));
    const QString twoPrograms = dir.filePath(QStringLiteral("two-programs.mts"));
    const QString noPictures = dir.filePath(QStringLiteral("no-pictures.mts"));
    const QStringList emptyFirst = TestMedia::words("-map 0:v -map 0:a -c copy -bsf:v:0 noise=drop=1");
    ASSERT_TRUE(
        TestMedia::runFfmpeg(QStringList{QStringLiteral("-i"), source} + emptyFirst
                                 + TestMedia::words("-map 0:v -program program_num=1:st=0:st=1 -program program_num=2:st=2 -f mpegts")
                             << twoPrograms));
    ASSERT_TRUE(TestMedia::runFfmpeg(QStringList{QStringLiteral("-i"), source} + emptyFirst + TestMedia::words("-f mpegts") << noPictures));

    // The probe and the decoder take the second program's video.
    const ProbeResult probed = MediaProbe::probeClip(twoPrograms);
    EXPECT_EQ(probed.width, 320);
    EXPECT_EQ(probed.height, 240);
    EXPECT_NEAR(probed.frameRate, 25, 1e-9);
    EXPECT_NEAR(probed.duration, 2.0, 0.05);
    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(twoPrograms, 1));
    ASSERT_TRUE(decoder.seekExact(1.5));
    EXPECT_NEAR(decoder.frameTime(), 1.48, 1e-6);

    // A declared video stream without pictures has no size and no rate (not
    // its 90 kHz time base's).
    const ProbeResult empty = MediaProbe::probeClip(noPictures);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.frameRate, 0);
}
