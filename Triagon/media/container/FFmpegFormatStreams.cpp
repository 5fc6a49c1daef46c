#include "media/container/FFmpegFormat.h"

#include "media/picture/FFmpegFrameConverter.h"

#include <cmath>
#include <cstring>

// Which of an FFmpegFormat's streams are its video and its sound, and what
// the video stream states of itself: its size, pixel shape, orientation and
// rate.

namespace {

// The reading of stream information fills in the time base's own rate for
// a video stream it saw no picture of (90 kHz in MPEG-TS): a clock's rate
// (a millisecond's or finer) is no rate of pictures.
bool isClockRate(AVRational rate, AVRational timeBase)
{
    return av_cmp_q(rate, av_inv_q(timeBase)) == 0 && av_cmp_q(rate, AVRational{1000, 1}) >= 0;
}

} // namespace

int FFmpegFormat::chooseVideoStream(const AVFormatContext *context)
{
    // The first video stream that holds pictures: a broadcast capture may
    // declare a stream that carries no packet before the one that does,
    // and the stream information meets no picture of it (its size stays
    // unknown). FFmpeg's own choice (av_find_best_stream) would also move
    // from the first stream with pictures to another program's of a higher
    // bit rate. Where none has a size, the first.
    int first = -1;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        if (stream->codecpar->width > 0 && stream->codecpar->height > 0)
            return int(i);
        if (first < 0)
            first = int(i);
    }
    return first;
}

void FFmpegFormat::findStreams()
{
    m_videoStream = chooseVideoStream(m_context.get());
    for (unsigned i = 0; i < m_context->nb_streams && m_audioStream < 0; ++i) {
        if (m_context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            m_audioStream = int(i);
    }
}

AVStream *FFmpegFormat::videoStream() const
{
    return m_context && m_videoStream >= 0 ? m_context->streams[m_videoStream] : nullptr;
}

AVStream *FFmpegFormat::audioStream() const
{
    return m_context && m_audioStream >= 0 ? m_context->streams[m_audioStream] : nullptr;
}

bool FFmpegFormat::isEncrypted() const
{
    const AVStream *video = videoStream();
    if (!video)
        return false;
    // Matroska names the key of an encrypted track in its metadata.
    return m_encryptedPackets || av_stream_get_side_data(video, AV_PKT_DATA_ENCRYPTION_INIT_INFO, nullptr)
           || av_dict_get(video->metadata, "enc_key_id", nullptr, 0);
}

QSize FFmpegFormat::codedSize() const
{
    const AVStream *stream = videoStream();
    if (!stream || stream->codecpar->width <= 0 || stream->codecpar->height <= 0)
        return {};
    return {stream->codecpar->width, stream->codecpar->height};
}

QSize FFmpegFormat::displaySize() const
{
    return orientation().shownSize(FFmpegFrameConverter::withPixelAspect(codedSize(), sampleAspectRatio()));
}

AVRational FFmpegFormat::sampleAspectRatio() const
{
    AVStream *stream = videoStream();
    return stream ? av_guess_sample_aspect_ratio(m_context.get(), stream, nullptr) : AVRational{0, 1};
}

VideoOrientation FFmpegFormat::orientation() const
{
    return orientation(videoStream());
}

VideoOrientation FFmpegFormat::orientation(const AVStream *stream)
{
    if (!stream)
        return {};
    size_t size = 0;
    const uint8_t *matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(int32_t))
        return {};
    int32_t values[9];
    std::memcpy(values, matrix, sizeof values);
    return VideoOrientation::fromDisplayMatrix(values);
}

double FFmpegFormat::statedFrameRate(const AVStream *stream)
{
    if (!stream)
        return 0;
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0 || isClockRate(rate, stream->time_base))
        return 0;
    const double value = av_q2d(rate);
    return std::isfinite(value) && value > 0 ? value : 0;
}

QString FFmpegFormat::metadata(const char *key) const
{
    if (!m_context)
        return {};
    const AVDictionaryEntry *entry = av_dict_get(m_context->metadata, key, nullptr, 0);
    if (!entry) {
        if (const AVStream *stream = videoStream())
            entry = av_dict_get(stream->metadata, key, nullptr, 0);
    }
    return entry && entry->value ? QString::fromUtf8(entry->value) : QString();
}
