// Which video stream of a file is its clip: broadcast captures declare video
// streams that carry no packet, before the one that holds the pictures or
// with none at all.
#include "media/container/MediaProbe.h"
#include "media/decode/FFmpegVideoDecoder.h"
#include "media/playback/VideoPlayer.h"
#include "media/posters/ThumbnailGenerator.h"
#include "support/FFmpegTestPointers.h"
#include "support/PlayerWaits.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Copies the MPEG-TS `source` (one video and one audio stream) into
// `target`, declaring first a video stream like its own that carries no
// packet, in a program of its own with the sound; the source's video,
// unless `withPictures` is false, follows in a second program.
bool declareEmptyVideoFirst(const QString &source, const QString &target, bool withPictures)
{
    AVFormatContext *rawInput = nullptr;
    if (avformat_open_input(&rawInput, QFile::encodeName(source).constData(), nullptr, nullptr) < 0)
        return false;
    InputPtr input(rawInput);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return false;
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVFormatContext *rawOutput = nullptr;
    if (video < 0 || audio < 0 || avformat_alloc_output_context2(&rawOutput, nullptr, "mpegts", nullptr) < 0)
        return false;
    OutputPtr output(rawOutput);
    // Output streams: the empty video, the sound, then the pictures.
    const int sources[] = {video, audio, withPictures ? video : -1};
    int outputOf[2] = {-1, -1}; // by the source's stream: video, audio
    for (const int from : sources) {
        if (from < 0)
            continue;
        AVStream *stream = avformat_new_stream(output.get(), nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, input->streams[from]->codecpar) < 0)
            return false;
        stream->codecpar->codec_tag = 0;
        stream->time_base = input->streams[from]->time_base;
        if (stream->index > 0)
            outputOf[from == video ? 0 : 1] = stream->index;
    }
    AVProgram *first = av_new_program(output.get(), 1);
    av_program_add_stream_index(output.get(), 1, 0);
    av_program_add_stream_index(output.get(), 1, 1);
    if (withPictures) {
        av_new_program(output.get(), 2);
        av_program_add_stream_index(output.get(), 2, 2);
    }
    if (!first || avio_open(&output->pb, QFile::encodeName(target).constData(), AVIO_FLAG_WRITE) < 0
        || avformat_write_header(output.get(), nullptr) < 0)
        return false;
    const PacketPtr owned(av_packet_alloc());
    AVPacket *packet = owned.get();
    while (packet && av_read_frame(input.get(), packet) >= 0) {
        const int from = packet->stream_index;
        const int to = from == video ? outputOf[0] : from == audio ? outputOf[1] : -1;
        if (to >= 0) {
            av_packet_rescale_ts(packet, input->streams[from]->time_base, output->streams[to]->time_base);
            packet->stream_index = to;
            if (av_interleaved_write_frame(output.get(), packet) < 0)
                break;
        }
        av_packet_unref(packet);
    }
    return av_write_trailer(output.get()) >= 0;
}

} // namespace

TEST(VideoStreamChoice, TheVideoStreamOfAClipIsTheOneThatHoldsPictures)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mts"));
    ASSERT_TRUE(TestMedia::runFfmpeg(TestMedia::words("-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=r=48000 -t 2 "
                                                      "-c:v libx264 -preset ultrafast -g 25 -c:a mp2 -f mpegts")
                                     << source));
    const QString twoPrograms = dir.filePath(QStringLiteral("two-programs.mts"));
    const QString noPictures = dir.filePath(QStringLiteral("no-pictures.mts"));
    ASSERT_TRUE(declareEmptyVideoFirst(source, twoPrograms, true));
    ASSERT_TRUE(declareEmptyVideoFirst(source, noPictures, false));

    // The probe, the posters, the scrub and the player all take the second
    // program's video.
    const ProbeResult probed = MediaProbe::probeClip(twoPrograms);
    EXPECT_EQ(probed.width, 320);
    EXPECT_EQ(probed.height, 240);
    EXPECT_NEAR(probed.frameRate, 25, 1e-9);
    EXPECT_NEAR(probed.duration, 2.0, 0.05);
    EXPECT_FALSE(ThumbnailGenerator::decodePoster(twoPrograms, 1.0, QSize(160, 120)).isNull());
    FFmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(twoPrograms, 1));
    ASSERT_TRUE(decoder.seekExact(1.5));
    EXPECT_NEAR(decoder.frameTime(), 1.48, 1e-6);
    const auto player = PlayerWaits::readyPlayer(twoPrograms, VideoPlayer::Options::fullPlayer(), QSize(160, 120));
    ASSERT_TRUE(PlayerWaits::seekAndWait(*player, 1.0));
    EXPECT_FALSE(player->currentFrame().isNull());

    // A declared video stream without pictures has no size and no rate (not
    // its 90 kHz time base's).
    const ProbeResult empty = MediaProbe::probeClip(noPictures);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.frameRate, 0);
}
