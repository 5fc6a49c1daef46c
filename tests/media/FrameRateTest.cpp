// The rate a video's pictures step at, whatever rate its header or its
// blocks' durations claim: the card shows it, and the player drops frames
// and steps back by it.
#include "media/FFmpegVideoDecoder.h"
#include "media/MediaProbe.h"
#include "media/PictureSpacing.h"
#include "support/PacketRewrite.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const QStringList h264{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast")};

struct RateCase
{
    const char *name;
    const char *rate; // the lavfi source's
    int frames;
    QStringList coding;
    // Changes the made file so that its header claims another rate.
    std::function<void(const QString &path)> change;
    double claimed; // what the header then claims (0: anything)
    double expected;
};

void patch(const QString &path, const std::function<void(QByteArray &bytes)> &change)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    change(bytes);
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Sets Matroska's default duration of a frame, which FFmpeg gives each
// block and takes the rate from: 1 ms makes it 1000 pictures a second;
// 33 ms, the millisecond nearest to 29.97's frame, 30.30.
std::function<void(const QString &)> defaultDuration(quint32 nanoseconds)
{
    return [nanoseconds](const QString &path) {
        patch(path, [nanoseconds](QByteArray &bytes) {
            const qsizetype at = bytes.indexOf(QByteArray::fromHex("23E38384"));
            ASSERT_GE(at, 0);
            qToBigEndian<quint32>(nanoseconds, bytes.data() + at + 4);
        });
    };
}

// The last frame lasts a tick: the header's length ends where it starts.
void lastFrameOfATick(const QString &path)
{
    QString error;
    ASSERT_TRUE(PacketRewrite::rewrite(
        path, path,
        [](std::vector<PacketRewrite::PacketPtr> &packets, int video, QString *) {
            AVPacket *last = nullptr;
            for (PacketRewrite::PacketPtr &packet : packets) {
                if (packet->stream_index == video && (!last || packet->pts > last->pts))
                    last = packet.get();
            }
            if (last)
                last->duration = 1;
            return last != nullptr;
        },
        {}, &error))
        << error.toStdString();
}

// What the muxer wrote of a fragmented MP4 before its first fragment: an
// initialization segment, a track without a single frame.
void keepTheHeaderOnly(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    const qsizetype moov = bytes.indexOf("moov") - 4;
    ASSERT_GT(moov, 0);
    ASSERT_TRUE(file.resize(moov + qFromBigEndian<quint32>(bytes.constData() + moov)));
}

double statedRate(const QString &path)
{
    FFmpegFormat format;
    return format.open(path) ? FFmpegFormat::statedFrameRate(format.videoStream()) : 0;
}

} // namespace

TEST(FrameRate, PicturesStepAtTheRateTheFileRecords)
{
    const QStringList gapsIn600{
        QStringLiteral("-vf"),
        QStringLiteral("select='not(eq(n\\,10)+eq(n\\,11)+eq(n\\,40))'"),
        QStringLiteral("-fps_mode"),
        QStringLiteral("passthrough"),
        QStringLiteral("-video_track_timescale"),
        QStringLiteral("600"),
        // One step a tick longer, as a phone's clock gives now and then.
        QStringLiteral("-bsf:v"),
        QStringLiteral("setts=ts=TS+if(gte(N\\,30)\\,1\\,0)"),
    };
    const RateCase cases[] = {
        {"blocks.mkv", "30", 30, h264, defaultDuration(1000000), 1000, 30},
        {"short.mp4", "24", 12, h264, lastFrameOfATick, 0, 24},
        {"gaps.mp4", "30", 60, h264 + gapsIn600, nullptr, 0, 30},
        {"ntsc.webm", "30000/1001", 21,
         QStringList{QStringLiteral("-c:v"), QStringLiteral("libvpx-vp9"), QStringLiteral("-deadline"), QStringLiteral("realtime")},
         defaultDuration(33000000), 1000.0 / 33, 30000.0 / 1001},
        {"init.mp4", "30", 30, h264 + QStringList{QStringLiteral("-movflags"), QStringLiteral("frag_keyframe+empty_moov")},
         keepTheHeaderOnly, 0, 0},
    };
    QTemporaryDir dir;
    for (const RateCase &test : cases) {
        SCOPED_TRACE(test.name);
        const QString path = dir.filePath(QString::fromLatin1(test.name));
        ASSERT_TRUE(TestMedia::runFfmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                     QStringLiteral("testsrc2=size=160x120:rate=%1").arg(QLatin1String(test.rate)),
                                                     QStringLiteral("-frames:v"), QString::number(test.frames)}
                                         + test.coding + QStringList{path}));
        if (test.change)
            test.change(path);
        // The header claims another rate (FFmpeg's average, or its time scale).
        if (test.claimed > 0) {
            ASSERT_NEAR(statedRate(path), test.claimed, 1e-6);
        } else {
            ASSERT_GT(std::abs(statedRate(path) - test.expected), 0.01);
        }

        const ProbeResult probe = MediaProbe::probeClip(path);
        EXPECT_NEAR(probe.frameRate, test.expected, 1e-9);
        // The player's drop counts and steps take the same rate.
        FFmpegVideoDecoder decoder;
        if (decoder.open(path, 1)) {
            EXPECT_NEAR(decoder.frameRate(), test.expected, 1e-9);
        }
    }
}

TEST(FrameRate, PicturesWithoutASharedSpacingStepAtTheirCountOverTheirSpan)
{
    struct Case
    {
        const char *name;
        std::vector<PictureSpacing::Picture> pictures;
        double rate;
        double span;
    };
    const Case cases[] = {
        // A variable rate: 4 pictures over 0.5 s, the last one's 0.2 s included.
        {"variable", {{0, 0}, {100, 0}, {250, 0}, {300, 200}}, 8.0, 0.5},
        // A recorder's clock that steps 33 and 34 ms about a 30 fps spacing,
        // pictures shown out of order: 30 (as no rate is stated).
        {"clock", {{0, 0}, {67, 0}, {33, 0}, {100, 0}, {133, 0}, {167, 0}, {200, 0}}, 30.0, 0.2 + 1.0 / 30},
        // A picture alone steps at no rate but its own duration's.
        {"alone", {{40, 50}}, 20.0, 0.05},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const PictureSpacing spacing = PictureSpacing::measure(test.pictures, AVRational{1, 1000}, {});
        EXPECT_NEAR(spacing.frameRate(), test.rate, 1e-9);
        EXPECT_NEAR(spacing.spanSeconds(), test.span, 1e-9);
    }
}
