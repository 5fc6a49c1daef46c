/*
 * Converts decoded audio frames into the caller's interleaved PCM through a swresample context
 * that is built from the first frame and built again when a frame's rate, sample format or channel
 * layout differs. push() compares the frame with the kept input description, hands out what the
 * old context still buffers, then calls setUp() before convert(). setUp() replaces swresample's
 * own mixing with a hand-built matrix unless the format asks for the resampler's mapping.
 * convert() and flush() pass output through the caller's callback.
 */
#include "media/decode/FFmpegResampler.h"

#include "media/base/FFmpegError.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>

namespace {

// The frame's own layout, or the default one for its channel count when the
// frame does not name one.
void frameLayout(const AVFrame *frame, AVChannelLayout *layout)
{
    // A frame with an unspecified order or no channels gets the default layout for its count (at
    // least one); if copying its named layout fails, stereo is assumed.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
        av_channel_layout_default(layout, std::max(1, frame->ch_layout.nb_channels));
    else if (av_channel_layout_copy(layout, &frame->ch_layout) < 0)
        av_channel_layout_default(layout, 2);
}

} // namespace

FFmpegResampler::FFmpegResampler(const FFmpegAudioFormat &format) : m_format(format)
{
}

FFmpegResampler::~FFmpegResampler()
{
    av_channel_layout_uninit(&m_inputLayout);
}

void FFmpegResampler::setFormat(const FFmpegAudioFormat &format)
{
    // Reset first, so a context built for the old output format is never reused; its buffered
    // samples are dropped.
    reset();
    m_format = format;
}

void FFmpegResampler::reset()
{
    m_context.reset();
    av_channel_layout_uninit(&m_inputLayout);
    m_inputRate = 0;
    m_inputFormat = -1;
}

bool FFmpegResampler::matches(const AVFrame *frame) const
{
    // The cheap rate and format checks come first; a layout is built only when they agree, and a
    // missing context never matches.
    if (!m_context || frame->sample_rate != m_inputRate || frame->format != m_inputFormat)
        return false;
    AVChannelLayout layout{};
    frameLayout(frame, &layout);
    const bool same = av_channel_layout_compare(&layout, &m_inputLayout) == 0;
    av_channel_layout_uninit(&layout);
    return same;
}

bool FFmpegResampler::setUp(const AVFrame *frame, QString *error)
{
    reset();
    if (frame->sample_rate <= 0) {
        if (error)
            *error = QStringLiteral("The audio has no sample rate");
        return false;
    }
    AVChannelLayout input{};
    frameLayout(frame, &input);
    AVChannelLayout output{};
    av_channel_layout_default(&output, m_format.channels);
    const AVSampleFormat outputFormat = m_format.sampleType == FFmpegAudioFormat::SampleType::Float ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
    SwrContext *raw = nullptr;
    // FFmpeg 5.1 takes the layouts as non-const pointers but only reads them.
    int result = swr_alloc_set_opts2(&raw, &output, outputFormat, m_format.sampleRate, &input, AVSampleFormat(frame->format),
                                     frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&output);
    FFmpegSwrContextPtr context(raw);
    // The matrix is out rows by in columns: each output takes the input of its own index, or input
    // 0 when the input has fewer channels. Stereo to four channels gives outputs 0 and 1 from
    // inputs 0 and 1, outputs 2 and 3 from input 0.
    if (result >= 0 && m_format.mapping != FFmpegAudioFormat::ChannelMapping::Resampler) {
        const int in = input.nb_channels;
        const int out = m_format.channels;
        std::vector<double> matrix(size_t(in) * size_t(out), 0.0);
        for (int o = 0; o < out; ++o) {
            // With MeanToMono and three inputs, each weight is 1/3.
            if (out == 1 && m_format.mapping == FFmpegAudioFormat::ChannelMapping::MeanToMono) {
                for (int i = 0; i < in; ++i)
                    matrix[size_t(i)] = 1.0 / in;
            } else {
                matrix[size_t(o) * size_t(in) + size_t(o < in ? o : 0)] = 1.0;
            }
        }
        // The matrix has to be set before swr_init.
        result = swr_set_matrix(context.get(), matrix.data(), in);
    }
    if (result >= 0)
        result = swr_init(context.get());
    if (result < 0) {
        av_channel_layout_uninit(&input);
        if (error)
            *error = ffmpegErrorText(QStringLiteral("Cannot set up the audio conversion"), result);
        return false;
    }
    // The description is stored only on success; after a failure reset() has left no context, so
    // the next frame sets up again.
    m_context = std::move(context);
    av_channel_layout_copy(&m_inputLayout, &input);
    av_channel_layout_uninit(&input);
    m_inputRate = frame->sample_rate;
    m_inputFormat = frame->format;
    return true;
}

bool FFmpegResampler::push(const AVFrame *frame, const Output &out, QString *error)
{
    // The old context is flushed before setUp(), which resets and would drop its buffered samples.
    if (!matches(frame) && (!flush(out, error) || !setUp(frame, error)))
        return false;
    return convert(const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples, out, error);
}

bool FFmpegResampler::flush(const Output &out, QString *error)
{
    return !m_context || convert(nullptr, 0, out, error);
}

bool FFmpegResampler::convert(const uint8_t **input, int inputFrames, const Output &out, QString *error)
{
    while (true) {
        // The output is interleaved, so one plane of frames times bytesPerFrame holds it.
        int frames = swr_get_out_samples(m_context.get(), inputFrames);
        if (frames > 0) {
            m_buffer.resize(size_t(frames) * size_t(m_format.bytesPerFrame()));
            uint8_t *output[1] = {m_buffer.data()};
            // Only the count that swr_convert returns is valid output.
            frames = swr_convert(m_context.get(), output, frames, input, inputFrames);
        }
        if (frames < 0) {
            if (error)
                *error = ffmpegErrorText(QStringLiteral("Audio conversion failed"), frames);
            return false;
        }
        if (frames > 0 && !out(m_buffer.data(), frames))
            return false;
        // With input, one call is enough; a flush loops until swr_convert returns no frames.
        if (input || frames == 0)
            return true; // swresample buffers what did not fit, or is flushed
    }
}
