#include "media/decode/FFmpegVideoDecoder.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <cstring>
#include <utility>

// Opening and closing an FFmpegVideoDecoder: the file, the decoder of its
// video stream, and what the file's first frame tells that decoder before
// it decodes a later keyframe (the x264 build).

namespace {

// The packets read at most to find the video stream's first one.
constexpr int packetsBeforeFirstFrame = 64;
// How x264 names itself in the text it writes into the first frame.
constexpr char x264Text[] = "x264 - core ";

// The x264 build that a packet's text names; -1 when it names none.
int x264BuildIn(const AVPacket &packet)
{
    const char *bytes = reinterpret_cast<const char *>(packet.data);
    const int length = sizeof x264Text - 1;
    for (int i = 0; packet.data && i + length < packet.size; ++i) {
        if (std::memcmp(bytes + i, x264Text, length) != 0)
            continue;
        int build = 0;
        int digits = 0;
        for (int j = i + length; j < packet.size && digits < 6 && bytes[j] >= '0' && bytes[j] <= '9'; ++j, ++digits)
            build = build * 10 + (bytes[j] - '0');
        return digits > 0 ? build : -1;
    }
    return -1;
}

// Whether H.264's decoder reads the stream differently by the x264 build
// its first frame names: only streams of the profiles that carry 4:4:4
// (High 4:4:4 Predictive, CAVLC 4:4:4 Intra), which older builds wrote
// wrongly. The profile is in the header's decoder configuration (avcC, or
// after reading the streams, the parameters); unknown counts as may.
bool encoderBuildMayMatter(const AVCodecParameters *codec)
{
    if (codec->codec_id != AV_CODEC_ID_H264)
        return false;
    int profile = codec->profile;
    if (profile == FF_PROFILE_UNKNOWN && codec->extradata_size >= 2 && codec->extradata[0] == 1)
        profile = codec->extradata[1];
    if (profile == FF_PROFILE_UNKNOWN)
        return true;
    profile &= ~(FF_PROFILE_H264_CONSTRAINED | FF_PROFILE_H264_INTRA);
    return profile == FF_PROFILE_H264_HIGH_444_PREDICTIVE || profile == FF_PROFILE_H264_CAVLC_444;
}
} // namespace

void FFmpegVideoDecoder::close()
{
    m_codec.reset();
    m_format.close();
    resetPosition();
    m_orientation = {};
    m_threadCount = 0;
    m_skipping = false;
    m_durationsHeld = false;
    m_durationOverran = false;
}

void FFmpegVideoDecoder::releaseCodec()
{
    m_codec.reset();
    resetPosition();
    m_skipping = false;
}

FFmpegFormat FFmpegVideoDecoder::takeFormat()
{
    releaseCodec();
    FFmpegFormat format = std::move(m_format);
    format.setInterruptFlag(nullptr); // the flag is the decoder's user's, the file may outlive it
    m_format = FFmpegFormat();
    m_format.setInterruptFlag(m_interrupt);
    m_orientation = {};
    return format;
}

bool FFmpegVideoDecoder::open(const QString &path, int threadCount, QString *error)
{
    close();
    FFmpegFormat format;
    if (!format.openForDecoding(path, error))
        return false;
    return open(std::move(format), threadCount, error);
}

bool FFmpegVideoDecoder::open(FFmpegFormat format, int threadCount, QString *error)
{
    close();
    if (!m_packet || !m_current.picture || !m_received.picture || !m_previous.picture || !m_pending.picture) {
        if (error)
            *error = QStringLiteral("Out of memory");
        return false;
    }
    if (!format.isOpen()) {
        if (error)
            *error = QStringLiteral("The file is not open");
        return false;
    }
    if (!format.videoStream()) {
        if (error)
            *error = QStringLiteral("The file has no video stream");
        return false;
    }
    // A file that was read before stands somewhere unknown.
    bool atStart = !format.hasBeenRead();
    m_format = std::move(format);
    m_format.setInterruptFlag(m_interrupt);
    m_notes = m_format.path().isEmpty() ? std::make_shared<FileDecodingNotes>() : FileDecodingNotes::forFile(m_format.path());
    if (encoderBuildMayMatter(stream()->codecpar) && !m_notes->encoderBuild())
        atStart = learnEncoderBuild();
    if (!openCodec(threadCount, error)) {
        m_format.close();
        return false;
    }
    m_orientation = m_format.orientation();
    if (atStart) {
        AVStream *video = stream();
        m_position = video->start_time != AV_NOPTS_VALUE ? video->start_time : m_format.toStreamTimestamp(0, video);
    }
    return true;
}

bool FFmpegVideoDecoder::openCodec(int threadCount, QString *error)
{
    // The decoder learns the x264 build itself only when it decodes the
    // first frame; a landing on a later keyframe needs it all the same. Set
    // as it opens, so that its frame threads have it too.
    AVDictionary *options = nullptr;
    if (const std::optional<int> build = m_notes->encoderBuild(); build && *build >= 0)
        av_dict_set_int(&options, "x264_build", *build, 0);
    FFmpegCodecContextPtr context = m_format.openDecoder(stream(), threadCount, error, &m_concealments, &options);
    av_dict_free(&options);
    if (!context)
        return false;
    m_codec = std::move(context);
    m_threadCount = threadCount;
    m_skipping = false;
    return true;
}

bool FFmpegVideoDecoder::learnEncoderBuild()
{
    // Where the first frame is, without decoding it: the first packet of
    // the video stream.
    int build = -1;
    FFmpegPacketPtr packet = makeFFmpegPacket();
    if (packet && (!m_format.hasBeenRead() || m_format.seekToStart())) {
        for (int read = 0; read < packetsBeforeFirstFrame && av_read_frame(m_format.context(), packet.get()) >= 0; ++read) {
            const bool video = packet->stream_index == m_format.videoStreamIndex();
            if (video)
                build = x264BuildIn(*packet);
            av_packet_unref(packet.get());
            if (video)
                break;
        }
    }
    m_notes->setEncoderBuild(build);
    // Decoding starts at the start of the file, as it would have.
    return m_format.seekToStart();
}

bool FFmpegVideoDecoder::reopenCodec(int threadCount, QString *error)
{
    if (!m_format.isOpen() || !stream()) {
        if (error)
            *error = QStringLiteral("The file is not open");
        return false;
    }
    m_codec.reset();
    resetPosition();
    return openCodec(threadCount, error);
}
