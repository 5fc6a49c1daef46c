// Posters as the clip shows them: never the pre-roll before an edit list's
// start nor a damaged frame where a clean one lies within the tolerance,
// and every column of a picture of odd width. The files are made here.
#include "media/picture/FFmpegFrameConverter.h"
#include "media/decode/FFmpegVideoDecoder.h"
#include "media/posters/ThumbnailGenerator.h"
#include "support/DamagedKeyframes.h"
#include "support/FileBytes.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString testsrc2 = QStringLiteral("testsrc2=size=320x240:rate=30");

// Moves every picture of an MP4's only track `seconds` earlier in its
// media (negative composition offsets) and its edit list's start with
// them: the same clip, written as some phones write it. FFmpeg's demuxer
// then keeps the frames that lie within that shift before the edit's
// start, at negative times.
bool shiftCompositionOffsets(const QString &path, double seconds)
{
    return FileBytes::patch(path, [seconds](QByteArray &bytes) {
        const qint64 mdhd = FileBytes::box(bytes, "mdhd"), ctts = FileBytes::box(bytes, "ctts"), elst = FileBytes::box(bytes, "elst");
        if (mdhd < 0 || ctts < 0 || elst < 0 || bytes[mdhd + 8] != 0 || bytes[elst + 8] != 0)
            return false;
        const auto shift = quint32(std::lround(seconds * FileBytes::u32(bytes, mdhd + 20)));
        const auto lessShift = [&](qint64 at) { FileBytes::setU32(bytes, at, FileBytes::u32(bytes, at) - shift); };
        bytes[ctts + 8] = 1; // signed offsets
        for (quint32 i = 0, count = FileBytes::u32(bytes, ctts + 12); i < count; ++i)
            lessShift(ctts + 20 + qint64(i) * 8);
        lessShift(elst + 20); // the first edit's media time
        return true;
    });
}

// Peak signal-to-noise ratio of a picture against the ffmpeg tool's first
// frame of path through `filter`, over their colours, in dB.
double psnrAgainstTool(const QImage &picture, const QString &folder, const QString &path, const QString &filter)
{
    const QString png = folder + QStringLiteral("/tool.png");
    QFile::remove(png);
    QStringList arguments{QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1")};
    if (!filter.isEmpty())
        arguments << QStringLiteral("-vf") << filter;
    const QImage a = picture.convertToFormat(QImage::Format_RGB32);
    const QImage b = TestMedia::runFfmpeg(arguments << png) ? QImage(png).convertToFormat(QImage::Format_RGB32) : QImage();
    EXPECT_EQ(a.size(), b.size());
    if (a.size() != b.size() || a.isNull())
        return 0;
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                squares += double(d) * d;
        }
    }
    const double mean = squares / (3.0 * a.width() * a.height());
    return mean <= 0 ? 100 : 10 * std::log10(255.0 * 255.0 / mean);
}

} // namespace

TEST(CleanPosters, AnEditListsPreRollIsNoPosterOfTheClip)
{
    // Cut at 1.5 s without decoding, a keyframe every 4 s: the edit list
    // starts inside the first group, and the frames before its start that
    // the demuxer keeps show at negative times.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mp4"));
    const QString cut = dir.filePath(QStringLiteral("cut.mp4"));
    ASSERT_TRUE(TestMedia::lavfiClip(source, testsrc2, 6,
                                     TestMedia::words("-c:v libx264 -g 120 -keyint_min 120 -sc_threshold 0 -pix_fmt yuv420p")));
    ASSERT_TRUE(TestMedia::runFfmpeg(TestMedia::words("-ss 1.5 -i") << source << TestMedia::words("-c copy") << cut));
    ASSERT_TRUE(shiftCompositionOffsets(cut, 0.5));
    FFmpegVideoDecoder first;
    ASSERT_TRUE(first.open(cut, 1) && first.seekExact(0.0));
    ASSERT_NEAR(first.frameTime(), 0.0, 1e-9);
    ThumbnailGenerator generator;
    for (const double seconds : {0.01, 0.1, 0.3}) {
        SCOPED_TRACE(seconds);
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(cut, 1));
        ASSERT_TRUE(decoder.seekNear(seconds, ThumbnailGenerator::timeTolerance, ThumbnailGenerator::timeTolerance));
        EXPECT_GE(decoder.frameTime(), 0.0);
        EXPECT_FALSE(decoder.frameIsDamaged());
        QFuture<QImage> poster = generator.thumbnail(cut, seconds, QSize(320, 240));
        EXPECT_EQ(poster.result(), first.frameImage());
    }
}

TEST(CleanPosters, ADamagedKeyframeAtThePostersTimeGivesWayToCleanFramesBeforeIt)
{
    // A keyframe every 2 s; the one at 4 s damaged, and in the last file the
    // one at 2 s too, so that no frame within the tolerance is clean there.
    QTemporaryDir dir;
    const QString healthy = dir.filePath(QStringLiteral("healthy.mp4"));
    ASSERT_TRUE(TestMedia::lavfiClip(
        healthy, testsrc2, 8, TestMedia::words("-c:v libx264 -preset veryfast -g 60 -keyint_min 60 -sc_threshold 0 -pix_fmt yuv420p")));
    const struct
    {
        QList<double> damaged;
        double seconds;
        bool clean;   // a clean frame within the tolerance is there
        double shown; // the frame shown at most this late
    } cases[] = {{{4.0}, 4.0, true, 4.0 - 1 / 60.0}, {{4.0}, 4.3, true, 4.0 - 1 / 60.0}, {{2.0, 4.0}, 4.0, false, 4.0}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(++n);
        const QString path = dir.filePath(QStringLiteral("damaged%1.mp4").arg(n));
        QList<double> hit;
        ASSERT_TRUE(QFile::copy(healthy, path) && DamagedKeyframes::damage(path, c.damaged, 1500, nullptr, &hit));
        ASSERT_EQ(hit, c.damaged);
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(path, FFmpegVideoDecoder::oneOffThreadCount()));
        const quint64 before = FFmpegVideoDecoder::framesDecodedInProcess();
        ASSERT_TRUE(decoder.seekNear(c.seconds, ThumbnailGenerator::timeTolerance, ThumbnailGenerator::timeTolerance));
        EXPECT_EQ(decoder.frameIsDamaged(), !c.clean);
        EXPECT_GE(decoder.frameTime(), c.seconds - ThumbnailGenerator::timeTolerance - 1e-9);
        EXPECT_LE(decoder.frameTime(), c.shown + 1e-9);
        if (!c.clean) {
            // The damaged keyframe itself: a few frames of work, not the
            // damaged group of sixty before it.
            EXPECT_NEAR(decoder.frameTime(), 4.0, 1e-9);
            EXPECT_LE(FFmpegVideoDecoder::framesDecodedInProcess() - before, 6u);
        }
    }
}

TEST(CleanPosters, PicturesOfOddWidthKeepEveryColumn)
{
    // Each against the ffmpeg tool's frame at that size: a 161x121 VP9 at
    // its own size, and a 1080x720 clip in a 480x270 card (405 wide), as a
    // poster and through a player's converter of several threads. The
    // tool's scaling of 720-line pictures takes the HD matrix as the
    // converter does.
    QTemporaryDir dir;
    const struct
    {
        const char *name, *source, *coding;
        QSize box, size;
        const char *filter;
    } cases[] = {
        {"odd.webm", "testsrc=size=161x121:rate=30", "-c:v libvpx-vp9 -deadline realtime -pix_fmt yuv420p", QSize(161, 121),
         QSize(161, 121), ""},
        {"1080x720.mp4", "testsrc2=size=1080x720:rate=30", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p", QSize(480, 270),
         QSize(405, 270), "scale=405:270:flags=area:in_color_matrix=bt709:out_color_matrix=bt709"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(TestMedia::lavfiClip(path, QString::fromLatin1(c.source), 0.5, TestMedia::words(c.coding)));
        const QImage poster = ThumbnailGenerator::decodePoster(path, 0.01, c.box);
        ASSERT_EQ(poster.size(), c.size);
        EXPECT_GT(psnrAgainstTool(poster, dir.path(), path, QString::fromLatin1(c.filter)), 45.0);
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(path, 1) && decoder.decodeNextFrame());
        FFmpegFrameConverter player(4);
        EXPECT_GT(psnrAgainstTool(decoder.frameImage(player, c.box), dir.path(), path, QString::fromLatin1(c.filter)), 45.0);
    }
}
