// Files whose header does not tell where their frames end: a recording
// written to a pipe or whose recorder was killed states no duration, or the
// length it was asked to record; a truncated file, or one whose header or
// fragments say otherwise, states more than it holds.
#include "media/decode/FFmpegVideoDecoder.h"
#include "media/container/MediaProbe.h"
#include "media/posters/ThumbnailGenerator.h"
#include "support/FileBytes.h"
#include "support/FormatMatrix.h"
#include "support/PlayerWaits.h"
#include "support/ProcessReads.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QtAlgorithms>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

const QStringList h264 = TestMedia::words("-c:v libx264 -preset ultrafast -g 15");

bool hasPoster(const QString &path, double seconds)
{
    return !ThumbnailGenerator::decodePoster(path, std::max(0.01, seconds), QSize(160, 120)).isNull();
}

const QStringList vp9{QStringLiteral("-c:v"),      QStringLiteral("libvpx-vp9"), QStringLiteral("-deadline"), QStringLiteral("realtime"),
                      QStringLiteral("-cpu-used"), QStringLiteral("8"),          QStringLiteral("-g"),        QStringLiteral("30")};

class StreamEndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_dir = std::make_unique<QTemporaryDir>(); }
    static void TearDownTestSuite() { s_dir.reset(); }

    // Made with the ffmpeg tool from `frames` frames of a test picture (and
    // the inputs `sound` adds); the frame count, not a length, so that the
    // tool tells the muxer no duration.
    static QString make(const QString &name, const QString &size, int frames, const QStringList &coding, const QStringList &sound = {})
    {
        const QString path = s_dir->filePath(name);
        const QStringList source{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("testsrc2=size=%1:rate=30").arg(size)};
        EXPECT_TRUE(TestMedia::runFfmpeg(source + sound + QStringList{QStringLiteral("-frames:v"), QString::number(frames)} + coding
                                         + QStringList{path}));
        return path;
    }
    static void cut(const QString &path, double fraction)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(qint64(double(file.size()) * fraction)));
    }
    // Every frame decoded in order: the last one's start and end, in seconds.
    static std::pair<double, double> lastFrame(const QString &path)
    {
        FFmpegVideoDecoder decoder;
        EXPECT_TRUE(decoder.open(path, 1));
        qint64 start = AV_NOPTS_VALUE;
        qint64 end = AV_NOPTS_VALUE;
        while (decoder.decodeNextFrame()) {
            start = std::max(start, decoder.frameTimestamp());
            end = std::max(end, decoder.frameEndTimestamp());
        }
        // A frame whose container gives it only the common step ends where
        // the next starts; the last one's end is known at the stream's end.
        end = std::max(end, decoder.frameEndTimestamp());
        return {decoder.toSeconds(start), decoder.toSeconds(end)};
    }
    // The length the probe gives, of the file and of its bytes, and the
    // one the player and the scrub take from the file they open.
    static void expectLength(const QString &path, double end)
    {
        EXPECT_NEAR(MediaProbe::probeClip(path).duration, end, 1e-3);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NEAR(MediaProbe::probeBytes(file.readAll()).duration, end, 1e-3);
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(path, 1));
        EXPECT_NEAR(decoder.durationSeconds(), end, 1e-3);
    }
    // A fragmented MP4 of `frames` at 30 fps, its bytes changed by `change`.
    static QString fragmentedFile(const QString &name, const std::function<void(QByteArray &bytes)> &change, int frames = 60,
                                  const char *flags = "")
    {
        const QString movflags = QStringLiteral("frag_keyframe+empty_moov+default_base_moof") + QLatin1String(flags);
        const QString path = make(name, QStringLiteral("160x120"), frames, h264 + QStringList{QStringLiteral("-movflags"), movflags});
        EXPECT_TRUE(FileBytes::patch(path, [&](QByteArray &bytes) {
            change(bytes);
            return true;
        }));
        return path;
    }
    // What FFmpeg says of the video stream: its start and length, in seconds.
    static std::pair<double, double> stated(const QString &path)
    {
        FFmpegFormat format;
        EXPECT_TRUE(format.open(path));
        const AVStream *video = format.videoStream();
        if (!video)
            return {0, 0};
        const double length = video->duration != AV_NOPTS_VALUE ? video->duration * av_q2d(video->time_base)
                                                                : double(format.context()->duration) / AV_TIME_BASE;
        return {video->start_time * av_q2d(video->time_base), length};
    }
    static bool statesDuration(const QString &path)
    {
        FFmpegFormat format;
        return format.open(path) && format.context()->duration != AV_NOPTS_VALUE;
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
};

std::unique_ptr<QTemporaryDir> StreamEndTest::s_dir;

TEST_F(StreamEndTest, AFileThatStatesNoDurationLastsToWhereItsLastFrameEnds)
{
    // A browser's recording: WebM written to a pipe (a file that cannot
    // seek, as a pipe is to the muxer).
    const QString piped = make(QStringLiteral("piped.webm"), QStringLiteral("160x120"), 90,
                               vp9 + QStringList{QStringLiteral("-seekable"), QStringLiteral("0")});
    // A recorder killed midway: Matroska with sound, neither cues nor
    // duration, its last cluster cut off. One cluster of more than the
    // stretch read first from the end: the scan widens to find its start.
    const QString killed = make(
        QStringLiteral("killed.mkv"), QStringLiteral("320x240"), 180,
        {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-qp"),
         QStringLiteral("0"), QStringLiteral("-g"), QStringLiteral("600"), QStringLiteral("-c:a"), QStringLiteral("aac"),
         QStringLiteral("-cluster_time_limit"), QStringLiteral("100000"), QStringLiteral("-cluster_size_limit"),
         QStringLiteral("100000000"), QStringLiteral("-seekable"), QStringLiteral("0")},
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=sample_rate=48000")});
    ASSERT_GT(QFileInfo(killed).size(), 1300 * 1024);
    cut(killed, 0.9);

    for (const QString &path : {piped, killed}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_FALSE(statesDuration(path));
        const double end = lastFrame(path).second;
        ASSERT_GT(end, 1.0);
        expectLength(path, end);
    }
    EXPECT_NEAR(MediaProbe::probeClip(piped).duration, 3.0, 1e-3);
}

TEST_F(StreamEndTest, AMatroskaFileThatStatesMoreThanItHoldsLastsAsLongAsItsPictures)
{
    // Recorded as to a pipe with a length asked for: the muxer states that
    // length up front and leaves the segment's size unknown. Broken off at
    // 40 % (a recorder killed, a copy cut short), or its source ended
    // before that length.
    const QStringList live = TestMedia::words("-t 10 -seekable 0");
    const QString broken = make(QStringLiteral("live.mkv"), QStringLiteral("160x120"), 1000, h264 + live);
    cut(broken, 0.4);
    const QString brokenWebm = make(QStringLiteral("live.webm"), QStringLiteral("160x120"), 1000, vp9 + live);
    cut(brokenWebm, 0.4);
    const QString ended = make(QStringLiteral("ended.mkv"), QStringLiteral("160x120"), 180, h264 + live);
    // An older muxer's clusters, their position ahead of their timestamp
    // (made of the CRC-32 that ffmpeg writes there), cut at 40 %: its cues,
    // at the end, are gone.
    const QString position = make(QStringLiteral("position.mkv"), QStringLiteral("160x120"), 600, h264);
    ASSERT_TRUE(FileBytes::patch(position, [](QByteArray &bytes) {
        const QByteArray cluster = QByteArray::fromHex("1F43B675");
        int made = 0;
        for (qsizetype at = bytes.indexOf(cluster); at >= 0 && at + 16 < bytes.size(); at = bytes.indexOf(cluster, at + 4)) {
            const qsizetype child = at + 5 + qCountLeadingZeroBits(quint8(bytes[at + 4])); // after the size
            if (bytes.mid(child, 2) == QByteArray::fromHex("BF84")) {
                bytes.replace(child, 2, QByteArray::fromHex("A784"));
                FileBytes::setU32(bytes, child + 2, quint32(at));
                ++made;
            }
        }
        return made > 2;
    }));
    cut(position, 0.4);

    for (const QString &path : {broken, brokenWebm, ended, position}) {
        SCOPED_TRACE(path.toStdString());
        const double end = lastFrame(path).second;
        ASSERT_GT(end, 3.0);
        ASSERT_GT(stated(path).second, end + 1);
        EXPECT_NEAR(MediaProbe::probeClip(path).duration, end, 1e-3);
        // The player's timeline ends where its pictures do.
        const auto player = PlayerWaits::readyPlayer(path, VideoPlayer::Options::fullPlayer(), QSize(160, 120));
        EXPECT_NEAR(player->duration(), end, 1e-3);
    }
}

TEST_F(StreamEndTest, ATrackWithoutPicturesOrSoundNeverLengthensTheClip)
{
    // Two seconds of pictures and sound, and a subtitle on show from 0.5 s
    // to 12 minutes: the segment states 12 minutes.
    const QString subtitles = s_dir->filePath(QStringLiteral("long.srt"));
    {
        QFile file(subtitles);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:00,500 --> 00:12:00,000\nOn show for minutes\n\n");
    }
    const QString path = make(QStringLiteral("subtitles.mkv"), QStringLiteral("160x120"), 60,
                              h264 + TestMedia::words("-c:a aac -c:s srt -map 0 -map 1 -map 2"),
                              TestMedia::words("-f lavfi -i sine=sample_rate=48000:duration=2 -i") + QStringList{subtitles});
    FFmpegFormat format;
    ASSERT_TRUE(format.open(path));
    ASSERT_EQ(format.context()->nb_streams, 3u);
    ASSERT_GT(double(format.context()->duration) / AV_TIME_BASE, 719.0);
    const double end = lastFrame(path).second;
    ASSERT_NEAR(end, 2.0, 1e-3);

    expectLength(path, end);
    // The card's poster, a quarter in, is a picture.
    EXPECT_TRUE(hasPoster(path, end / 4));
}

TEST_F(StreamEndTest, PicturesThatStartLateLastTheirWholeLength)
{
    // 75 pictures at 30 fps shifted to start at 0.1 s, the segment stating
    // their span (2.5 s) where the end of its timeline is meant, as a camera
    // muxer writes it; 150 pictures and 48 kHz AAC recorded as to a pipe
    // with a length asked for (5 s): the sound's priming puts the first
    // picture at 0.021 s, and the length stated runs from 0.
    const QString late = make(QStringLiteral("late.mkv"), QStringLiteral("160x120"), 75, h264 + TestMedia::words("-output_ts_offset 0.1"));
    ASSERT_TRUE(FormatMatrix::setMatroskaDuration(late, 2.5));
    const QString primed = make(QStringLiteral("primed.mkv"), QStringLiteral("160x120"), 150,
                                h264 + TestMedia::words("-c:a aac -t 5 -seekable 0"),
                                TestMedia::words("-f lavfi -i sine=sample_rate=48000"));

    for (const auto &[path, length] : {std::pair{late, 2.5}, std::pair{primed, 5.0}}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_GT(stated(path).first, 0.02);
        ASSERT_NEAR(stated(path).second, length, 1e-3);
        const double end = lastFrame(path).second;
        ASSERT_NEAR(end, length, 2e-3);
        expectLength(path, end);
    }
}

TEST_F(StreamEndTest, ATruncatedFileAnswersPastItsLastFrameFromTheLastKeyframeItHolds)
{
    // Its header and index in front promise 20 s; a quarter of the bytes
    // are left. It lasts as long as the frames it holds.
    const QString path = make(QStringLiteral("truncated.webm"), QStringLiteral("160x120"), 600,
                              vp9 + QStringList{QStringLiteral("-cues_to_front"), QStringLiteral("1")});
    cut(path, 0.25);
    const auto [last, end] = lastFrame(path);
    ASSERT_GT(last, 3.0);
    ASSERT_LT(end, 10.0);
    ASSERT_NEAR(MediaProbe::probeClip(path).duration, end, 1e-3);

    for (const double seconds : {end + 0.2, 10.0, 19.9}) {
        SCOPED_TRACE(seconds);
        // Only the frames from the last keyframe on (one a second) are
        // decoded, not every frame from the start.
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(path, 1));
        int packets = 0;
        decoder.setWantedFrames([&](qint64) { return ++packets > 0; });
        ASSERT_TRUE(decoder.seekExact(seconds));
        EXPECT_NEAR(decoder.frameTime(), last, 1e-6);
        EXPECT_LE(packets, 60);

        // A poster takes any frame within half a second: past that, the last.
        FFmpegVideoDecoder poster;
        ASSERT_TRUE(poster.open(path, 1));
        ASSERT_TRUE(poster.seekNear(seconds, 0.5, 0.5));
        EXPECT_GE(poster.frameTime(), std::min(last, seconds - 0.5) - 1e-6);
        EXPECT_LE(poster.frameTime(), last + 1e-6);
    }
}

TEST_F(StreamEndTest, AProbeReadsEachByteOnceHoweverFarTheSearchOfTheEndWidens)
{
    // A second of pictures, then sound alone for nine more in small
    // clusters, written as to a pipe (no cues, no duration): the search of
    // the end widens over stretches that hold no picture up to the start.
    const QString path = s_dir->filePath(QStringLiteral("soundtail.mkv"));
    ASSERT_TRUE(TestMedia::runFfmpeg(
        TestMedia::words("-f lavfi -i testsrc2=size=160x120:rate=30:duration=1 -f lavfi -i sine=sample_rate=16000:duration=10") + h264
        + TestMedia::words("-c:a pcm_s16le -cluster_size_limit 16384 -seekable 0") + QStringList{path}));
    ASSERT_FALSE(statesDuration(path));
    // What the probe's openings of the file and the search of its end read,
    // less the reads of the count itself.
    const qint64 before = processBytesRead();
    const qint64 counting = processBytesRead() - before;
    const double probed = MediaProbe::probeClip(path).duration;
    EXPECT_LE(processBytesRead() - before - 2 * counting, QFileInfo(path).size());
    EXPECT_NEAR(probed, lastFrame(path).second, 1e-3);
}

} // namespace

TEST_F(StreamEndTest, FragmentsThatStartLateLastFromTheirFirstPicture)
{
    // A segment cut from a longer recording: its fragments' times (and
    // its segment index's, which has its fragments read only as it plays)
    // start at 10 s.
    const auto later = [](QByteArray &bytes) {
        const quint32 timescale = FileBytes::u32(bytes, FileBytes::box(bytes, "mdhd") + 20);
        for (const qint64 at : FileBytes::boxes(bytes, "tfdt") + FileBytes::boxes(bytes, "sidx")) { // version 1: 64-bit times
            const qint64 time = at + (bytes.mid(at + 4, 4) == "sidx" ? 20 : 12);
            FileBytes::setU64(bytes, time, FileBytes::u64(bytes, time) + 10ull * timescale);
        }
    };
    for (const auto &[path, seconds] : {std::pair{fragmentedFile(QStringLiteral("late.mp4"), later), 2.0},
                                        std::pair{fragmentedFile(QStringLiteral("indexed.mp4"), later, 300, "+global_sidx"), 10.0}}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_NEAR(stated(path).first, 10.0, 1e-3);
        ASSERT_NEAR(stated(path).second, 10.0 + seconds, 1e-3);

        EXPECT_NEAR(MediaProbe::probeClip(path).duration, seconds, 1e-3);
        // The clip's zero point stays its first picture.
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(path, 1));
        EXPECT_NEAR(decoder.durationSeconds(), seconds, 1e-3);
        ASSERT_TRUE(decoder.decodeNextFrame());
        EXPECT_NEAR(decoder.frameTime(), 0.0, 1e-6);
        EXPECT_TRUE(hasPoster(path, seconds / 4));
    }
}

TEST_F(StreamEndTest, PicturesTheDemuxerMeetsLateOrThatLastLongCountInTheLengthAndTheRate)
{
    // Fragments as DASH packagers write them, each behind a segment index
    // of its own: the demuxer reads the last ones only as the file plays.
    const QString dash = fragmentedFile(
        QStringLiteral("dash.mp4"), [](QByteArray &) {}, 300, "+dash");
    // A screen recording's 20 pictures at times that step ever longer (0,
    // 10, 40 ... 3610 ms), the last one on show for 1.5 s.
    const QString coded = make(QStringLiteral("screen.source.mp4"), QStringLiteral("160x120"), 20,
                               h264 + TestMedia::words("-video_track_timescale 1000"));
    const QString screen = s_dir->filePath(QStringLiteral("screen.mp4"));
    ASSERT_TRUE(TestMedia::runFfmpeg(QStringList{QStringLiteral("-i"), coded}
                                     + TestMedia::words("-c copy -video_track_timescale 1000 -bsf:v")
                                     + QStringList{QStringLiteral("setts=ts=N*N*10:duration=if(eq(N\\,19)\\,1500\\,DURATION)"), screen}));

    const struct
    {
        QString path;
        double duration, rate, last;
    } cases[] = {{dash, 10.0, 30.0, 299.0 / 30}, {screen, 5.11, 20 / 5.11, 3.61}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ProbeResult probe = MediaProbe::probeClip(c.path);
        EXPECT_NEAR(probe.duration, c.duration, 1e-3);
        EXPECT_NEAR(probe.frameRate, c.rate, 1e-6);
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(c.path, 1));
        EXPECT_NEAR(decoder.durationSeconds(), c.duration, 1e-3);
        ASSERT_TRUE(decoder.seekExact(c.duration - 0.01));
        EXPECT_NEAR(decoder.frameTime(), c.last, 1e-6);
    }
}

TEST_F(StreamEndTest, AnMp4CutShortLastsAsLongAsTheWholePicturesItHolds)
{
    // A camera's fast-start MP4 cut inside its first picture (a copy broken
    // off right after its header), or inside its third (each a keyframe):
    // the two it holds end far from the file's end; a QuickTime file whose
    // sample tables list no chunk.
    const QStringList faststart = TestMedia::words("-movflags faststart");
    const QString stub = make(QStringLiteral("stub.mp4"), QStringLiteral("320x240"), 60, h264 + faststart);
    ASSERT_TRUE(FileBytes::patch(stub, FileBytes::cutInsideFirstSample));
    const QString few = make(QStringLiteral("few.mp4"), QStringLiteral("320x240"), 60, h264 + TestMedia::words("-g 1") + faststart);
    ASSERT_TRUE(FileBytes::patch(few, [](QByteArray &bytes) {
        const QList<std::pair<qint64, qint64>> samples = FileBytes::samples(bytes, 3);
        if (samples.size() < 3)
            return false;
        bytes.truncate(samples[2].first + samples[2].second * 9 / 10);
        return true;
    }));
    const QString empty = make(QStringLiteral("empty.mov"), QStringLiteral("320x240"), 60, h264);
    ASSERT_TRUE(FileBytes::patch(empty, [](QByteArray &bytes) {
        const qint64 offsets = FileBytes::box(bytes, "stco");
        if (offsets >= 0)
            FileBytes::setU32(bytes, offsets + 12, 0);
        return offsets >= 0;
    }));

    for (const auto &[path, duration, rate] : {std::tuple{stub, 0.0, 0.0}, {few, 2.0 / 30, 30.0}, {empty, 0.0, 0.0}}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_NEAR(stated(path).second, 2.0, 1e-3);
        const ProbeResult probe = MediaProbe::probeClip(path);
        // None held is exactly nothing.
        const double tolerance = duration > 0 ? 1e-3 : 0;
        EXPECT_NEAR(probe.duration, duration, tolerance);
        EXPECT_NEAR(probe.frameRate, rate, tolerance);
        FFmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(path, 1));
        EXPECT_NEAR(decoder.durationSeconds(), duration, tolerance);
        EXPECT_EQ(decoder.decodeNextFrame(), duration > 0);
        EXPECT_EQ(hasPoster(path, duration / 4), duration > 0);
    }
}

TEST_F(StreamEndTest, AHeaderThatStatesFarMoreThanItsSamplesLastsAsLongAsThey)
{
    // The movie, the track and the media each claim 1000 s (version 0
    // headers: 32-bit durations; the track's in the movie's time scale).
    const QString path = fragmentedFile(QStringLiteral("claims.mp4"), [](QByteArray &bytes) {
        const qint64 movie = FileBytes::box(bytes, "mvhd"), media = FileBytes::box(bytes, "mdhd");
        const quint32 movieLength = 1000 * FileBytes::u32(bytes, movie + 20);
        FileBytes::setU32(bytes, movie + 24, movieLength);
        FileBytes::setU32(bytes, FileBytes::box(bytes, "tkhd") + 28, movieLength);
        FileBytes::setU32(bytes, media + 24, 1000 * FileBytes::u32(bytes, media + 20));
    });
    ASSERT_GE(stated(path).second, 999.0);

    EXPECT_NEAR(MediaProbe::probeClip(path).duration, 2.0, 1e-3);
    EXPECT_TRUE(hasPoster(path, 0.5));
}

TEST_F(StreamEndTest, ACutFileLastsAsLongAsThePicturesItHolds)
{
    // A camera's fast-start MP4 cut at 60 %; a Matroska recording of 20 s
    // cut at 40 % (its cues, at the end, gone); one cut right after its first frame.
    const QString camera = make(QStringLiteral("camera.mp4"), QStringLiteral("320x240"), 150,
                                h264 + TestMedia::words("-movflags faststart"));
    cut(camera, 0.6);
    const QString recording = make(QStringLiteral("recording.mkv"), QStringLiteral("160x120"), 600, h264);
    cut(recording, 0.4);
    const QString single = make(QStringLiteral("single.mkv"), QStringLiteral("320x240"), 60, h264);
    {
        // Its first packet is its first frame, whose data ends a few bytes
        // (its block's header) after its size past its position.
        FFmpegFormat format;
        FFmpegPacketPtr packet = makeFFmpegPacket();
        ASSERT_TRUE(format.open(single) && av_read_frame(format.context(), packet.get()) >= 0);
        cut(single, double(packet->pos + packet->size + 16) / double(QFileInfo(single).size()));
    }

    for (const QString &path : {camera, recording}) {
        SCOPED_TRACE(path.toStdString());
        const double end = lastFrame(path).second;
        ASSERT_GT(end, 1.0);
        const double duration = MediaProbe::probeClip(path).duration;
        EXPECT_NEAR(duration, end, 0.5 / 30);
        EXPECT_LT(duration, stated(path).second - 1.0);
        EXPECT_TRUE(hasPoster(path, duration / 4));
    }
    // One frame's length, and its poster is that frame.
    ASSERT_NEAR(stated(single).second, 2.0, 1e-3);
    EXPECT_TRUE(hasPoster(single, MediaProbe::probeClip(single).duration / 4));
    EXPECT_NEAR(MediaProbe::probeClip(single).duration, 1.0 / 30, 0.5 / 30);
}
