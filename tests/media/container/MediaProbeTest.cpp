/*
 * Checks that MediaProbe::probeClip fills a ProbeResult from a file: its duration, upright picture
 * size, frame rate, codec tag and name, byte size and recording date. The clips come from
 * TestMedia, plus one ProRes clip made at run time. A cancel flag given to probeClip or
 * loadRecordingDate skips the date read, yet the picture facts and recordingDateChecked are still
 * set. parseRecordingDate is tested alone against strings with offsets, with fractions and
 * malformed. Files with no picture, no readable content or no file at all are expected to give
 * zeros rather than fail.
 */
#include "media/base/FFmpegFourCC.h"
#include "media/container/MediaProbe.h"
#include "support/TestMedia.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Expected instants are built in UTC, so a parsed date compares equal whatever offset it was
// written with; ms defaults to 0 for dates without a fraction.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}
} // namespace

TEST(MediaProbe, ReadsTheFactsOfAVideo)
{
    const QString path = TestMedia::path(QStringLiteral("pattern_1080p30.mp4"));
    const ProbeResult result = MediaProbe::probeClip(path);
    EXPECT_NEAR(result.duration, 4.0, 0.1);
    EXPECT_EQ(result.width, 1920);
    EXPECT_EQ(result.height, 1080);
    // Exact equality: the rate must come out as exactly 30, not an estimate near it.
    EXPECT_DOUBLE_EQ(result.frameRate, 30.0);
    // fourCC packs the first character into the top byte, so 'a','v','c','1' is 0x61766331, as the
    // last test checks.
    EXPECT_EQ(result.fourCC, fourCC('a', 'v', 'c', '1'));
    EXPECT_EQ(result.codec, QStringLiteral("H.264"));
    EXPECT_EQ(result.fileSize, QFileInfo(path).size());
    EXPECT_GT(result.fileSize, 0);
    EXPECT_TRUE(result.recordingDateChecked);

    // Width and height are the displayed size, so a portrait clip and a landscape one with a
    // quarter-turn both read 1080 by 1920.
    const ProbeResult portrait = MediaProbe::probeClip(TestMedia::path(QStringLiteral("portrait.mp4")));
    EXPECT_EQ(portrait.width, 1080);
    EXPECT_EQ(portrait.height, 1920);
    // A landscape recording with a quarter-turn display matrix shows upright.
    const ProbeResult rotated = MediaProbe::probeClip(TestMedia::path(QStringLiteral("rotated.mp4")));
    EXPECT_EQ(rotated.width, 1080);
    EXPECT_EQ(rotated.height, 1920);
}

TEST(MediaProbe, RecordingDateFromContainerMetadata)
{
    const ProbeResult dated = MediaProbe::probeClip(TestMedia::path(QStringLiteral("dated.mov")));
    ASSERT_TRUE(dated.recordedAt.has_value());
    EXPECT_EQ(*dated.recordedAt, utc(2024, 5, 1, 10, 20, 30));
    EXPECT_EQ(MediaProbe::loadRecordingDate(TestMedia::path(QStringLiteral("dated.mov"))), dated.recordedAt);

    // Cancelled before the date is read: no date, still checked.
    std::atomic_bool cancelled{true};
    // With the flag already set, the date is skipped, but the picture facts (width 320) are still
    // read and the date counts as checked.
    const ProbeResult cut = MediaProbe::probeClip(TestMedia::path(QStringLiteral("dated.mov")), &cancelled);
    EXPECT_FALSE(cut.recordedAt.has_value());
    EXPECT_TRUE(cut.recordingDateChecked);
    EXPECT_EQ(cut.width, 320);
    EXPECT_FALSE(MediaProbe::loadRecordingDate(TestMedia::path(QStringLiteral("dated.mov")), &cancelled).has_value());
}

TEST(MediaProbe, ParsesDatesWithAndWithoutFractionsAndRejectsOthers)
{
    EXPECT_EQ(MediaProbe::parseRecordingDate(QStringLiteral("2024-05-01T10:20:30.500Z")), utc(2024, 5, 1, 10, 20, 30, 500));
    EXPECT_EQ(MediaProbe::parseRecordingDate(QStringLiteral("2024-05-01T10:20:30.000000Z")), utc(2024, 5, 1, 10, 20, 30));
    EXPECT_EQ(MediaProbe::parseRecordingDate(QStringLiteral("2024-05-01T10:20:30Z")), utc(2024, 5, 1, 10, 20, 30));
    // Both offsets normalise to the same instant: 12:20 at +0200 is two hours back, and 05:20 at
    // -05:00 is five hours on, each giving 10:20:30 UTC.
    EXPECT_EQ(MediaProbe::parseRecordingDate(QStringLiteral("2024-05-01T12:20:30+0200")), utc(2024, 5, 1, 10, 20, 30));
    EXPECT_EQ(MediaProbe::parseRecordingDate(QStringLiteral("2024-05-01T05:20:30-05:00")), utc(2024, 5, 1, 10, 20, 30));
    // Each must be refused: no time, no zone, month 13, February 30, hour 25 and a leading space,
    // so parsing allows no slack.
    for (const char *bad : {"May 1, 2024", "", "2024-05-01", "2024-05-01T10:20:30", "2024-13-01T10:20:30Z", "2024-02-30T10:20:30Z",
                            "2024-05-01T25:20:30Z", " 2024-05-01T10:20:30Z"})
        EXPECT_FALSE(MediaProbe::parseRecordingDate(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(MediaProbe, FilesWithoutPictureGiveZeros)
{
    const ProbeResult audio = MediaProbe::probeClip(TestMedia::path(QStringLiteral("audioonly.mp4")));
    EXPECT_NEAR(audio.duration, 2.0, 0.1);
    EXPECT_EQ(audio.width, 0);
    EXPECT_EQ(audio.height, 0);
    EXPECT_EQ(audio.frameRate, 0);
    EXPECT_TRUE(audio.codec.isEmpty());
    EXPECT_GT(audio.fileSize, 0);

    // A file that is not media and an empty one both give zero duration and no date, yet report
    // their real byte size.
    for (const QString &name : {QStringLiteral("notavideo.mov"), QStringLiteral("empty.mp4")}) {
        const ProbeResult result = MediaProbe::probeClip(TestMedia::path(name));
        EXPECT_EQ(result.duration, 0) << name.toStdString();
        EXPECT_EQ(result.width, 0);
        EXPECT_EQ(result.height, 0);
        EXPECT_EQ(result.frameRate, 0);
        EXPECT_TRUE(result.codec.isEmpty());
        EXPECT_FALSE(result.recordedAt.has_value());
        EXPECT_TRUE(result.recordingDateChecked);
        EXPECT_EQ(result.fileSize, QFileInfo(TestMedia::path(name)).size());
    }
    // A path that does not exist gives a size of 0 as well.
    const ProbeResult missing = MediaProbe::probeClip(QStringLiteral("/nonexistent/clip.mov"));
    EXPECT_EQ(missing.fileSize, 0);
    EXPECT_EQ(missing.duration, 0);

    // The header of a truncated file is whole: whatever it tells must be sane.
    const ProbeResult truncated = MediaProbe::probeClip(TestMedia::path(QStringLiteral("truncated.mp4")));
    // Only a bound is checked here: the duration read from the whole header must not be negative.
    EXPECT_GE(truncated.duration, 0);
    EXPECT_GT(truncated.fileSize, 0);
}

TEST(MediaProbe, CodecOfContainersWithoutCodecTags)
{
    const ProbeResult mkv = MediaProbe::probeClip(TestMedia::path(QStringLiteral("clip.mkv")));
    EXPECT_EQ(mkv.fourCC, fourCC('a', 'v', 'c', '1'));
    EXPECT_EQ(mkv.codec, QStringLiteral("H.264"));
    EXPECT_EQ(mkv.width, 320);
    EXPECT_DOUBLE_EQ(mkv.frameRate, 30.0);
    EXPECT_NEAR(mkv.duration, 1.0, 0.1);

    const ProbeResult webm = MediaProbe::probeClip(TestMedia::path(QStringLiteral("clip.webm")));
    EXPECT_EQ(webm.fourCC, fourCC('v', 'p', '0', '9'));
    // The codec name is expected to be the tag's own characters.
    EXPECT_EQ(webm.codec, QStringLiteral("vp09"));

    // ProRes in Matroska: the profile decides the code.
    QTemporaryDir dir;
    const QString prores = dir.filePath(QStringLiteral("hq.mkv"));
    // prores_ks profile 3 is expected to give the apch tag and the HQ name, even though Matroska
    // stores no codec tag.
    ASSERT_TRUE(
        TestMedia::lavfiClip(prores, QStringLiteral("testsrc2=size=320x240:rate=25"), 0.2,
                             {QStringLiteral("-c:v"), QStringLiteral("prores_ks"), QStringLiteral("-profile:v"), QStringLiteral("3")}));
    const ProbeResult hq = MediaProbe::probeClip(prores);
    EXPECT_EQ(hq.fourCC, fourCC('a', 'p', 'c', 'h'));
    EXPECT_EQ(hq.codec, QStringLiteral("ProRes 422 HQ"));
}

TEST(FFmpegFourCC, CodecTagsAreReadFirstCharacterMostSignificant)
{
    // MKTAG('a','v','c','1') as FFmpeg stores it.
    const quint32 tag = 'a' | ('v' << 8) | ('c' << 16) | ('1' << 24);
    // A tag built with its first character in the low byte reads back with that character in the
    // high byte, matching fourCC.
    EXPECT_EQ(fourCCFromCodecTag(tag), 0x61766331u);
    EXPECT_EQ(fourCC('a', 'v', 'c', '1'), 0x61766331u);
}
