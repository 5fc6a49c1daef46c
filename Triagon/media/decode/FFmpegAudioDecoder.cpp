/*
 * Decodes a whole track in one call: it opens the file, its first audio stream and a decoder. It
 * then loops receiveFrame(), the resampler and the sink until the packets end, and flushes the
 * resampler. Finally it compares where the audio reached with the end the header declares.
 * decodeAll() runs decode() with a sink that collects everything into one buffer.
 */
#include "media/decode/FFmpegAudioDecoder.h"

#include "media/base/FFmpegError.h"
#include "media/container/FFmpegFormat.h"
#include "media/decode/FFmpegFrameReceive.h"
#include "media/decode/FFmpegResampler.h"

bool FFmpegAudioDecoder::decode(const QString &path, const FFmpegAudioFormat &format, const Sink &sink, QString *error,
                                const std::atomic_bool *cancel, Report *report)
{
    // A local report lets the rest write to report without checking for null; a caller's report is
    // reset first.
    Report ownReport;
    if (!report)
        report = &ownReport;
    *report = Report();
    if (!format.isSupported()) {
        if (error)
            *error = QStringLiteral("Unsupported audio format requested");
        return false;
    }
    FFmpegFormat file;
    if (!file.open(path, error))
        return false;
    AVStream *audio = file.audioStream();
    if (!audio) {
        report->noAudioStream = true;
        if (error)
            *error = QStringLiteral("The file has no audio stream");
        return false;
    }
    FFmpegCodecContextPtr context = file.openDecoder(audio, 1, error);
    if (!context)
        return false;

    FFmpegPacketPtr packet = makeFFmpegPacket();
    FFmpegFramePtr frame = makeFFmpegFrame();
    if (!packet || !frame) {
        if (error)
            *error = QStringLiteral("Out of memory");
        return false;
    }
    FFmpegResampler resampler(format);
    bool stopped = false;
    // Hands the converted samples to the sink; stopped when it asks to stop.
    const FFmpegResampler::Output deliver = [&](const uint8_t *samples, int frames) {
        report->deliveredFrames += frames;
        stopped = !sink(samples, frames);
        return !stopped;
    };
    bool draining = false;
    int decodeErrors = 0;
    // Where the decoded audio reached, in the stream's time base: a file cut
    // short ends its packets "normally" before the end its header declares.
    qint64 reachedEnd = AV_NOPTS_VALUE;
    // One count of errors for the whole decode; a packet the decoder takes forgives them.
    FFmpegReceiveOptions options;
    options.stop = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    while (true) {
        int ffmpegError = 0;
        const FFmpegReceiveResult received = receiveFrame(file, context.get(), packet.get(), file.audioStreamIndex(), frame.get(),
                                                          &draining, &decodeErrors, &ffmpegError, options);
        if (received == FFmpegReceiveResult::End)
            break;
        if (received == FFmpegReceiveResult::Stopped) {
            if (error)
                *error = QStringLiteral("Cancelled");
            return false;
        }
        if (received == FFmpegReceiveResult::Failed) {
            if (error)
                *error = ffmpegErrorText(QStringLiteral("Cannot decode the audio"), ffmpegError);
            return false;
        }
        // Example: a frame at 96000 ticks in time base 1/48000 with 1024 samples at 48000 Hz ends
        // at 97024. The input rate is used, not the requested one.
        const qint64 start = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        if (start != AV_NOPTS_VALUE && frame->sample_rate > 0)
            reachedEnd = start + av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate}, audio->time_base);
        const bool pushed = resampler.push(frame.get(), deliver, error);
        av_frame_unref(frame.get());
        if (!pushed) {
            // The message becomes "Stopped" only when the sink asked to stop; a resampler failure
            // keeps its own error.
            if (stopped && error)
                *error = QStringLiteral("Stopped");
            return false;
        }
    }
    if (!resampler.flush(deliver, error)) {
        if (stopped && error)
            *error = QStringLiteral("Stopped");
        return false;
    }
    // A read error takes precedence; the comparison runs only when the header states a positive
    // duration and some frame had a timestamp.
    if (file.readError() != 0) {
        report->readError = ffmpegErrorText(QStringLiteral("Cannot read the file to its end"), file.readError());
    } else if (audio->duration > 0 && reachedEnd != AV_NOPTS_VALUE) {
        const qint64 declaredEnd = (audio->start_time != AV_NOPTS_VALUE ? audio->start_time : 0) + audio->duration;
        // Example: time base 1/48000 gives a slack of 24000 ticks. A declared end of 480000 and a
        // reached end of 450000 falls below 456000, giving "the audio ends at 9.4 s of the 10.0 s
        // the file declares".
        const qint64 slack = av_rescale_q(1, AVRational{1, 2}, audio->time_base); // half a second
        if (reachedEnd < declaredEnd - slack) {
            report->readError = QStringLiteral("the audio ends at %1 s of the %2 s the file declares")
                                    .arg(reachedEnd * av_q2d(audio->time_base), 0, 'f', 1)
                                    .arg(declaredEnd * av_q2d(audio->time_base), 0, 'f', 1);
        }
    }
    // True even with a readError: every frame before it was delivered.
    return true;
}

std::optional<FFmpegAudioBuffer> FFmpegAudioDecoder::decodeAll(const QString &path, const FFmpegAudioFormat &format, QString *error,
                                                               const std::atomic_bool *cancel)
{
    FFmpegAudioBuffer buffer;
    buffer.format = format;
    const int frameBytes = format.bytesPerFrame();
    const bool ok = decode(
        path, format,
        [&](const void *samples, int frames) {
            // Each batch is appended as frames times the frame size of the requested format.
            buffer.data.append(static_cast<const char *>(samples), qsizetype(frames) * frameBytes);
            return true;
        },
        error, cancel);
    if (!ok)
        return std::nullopt;
    // A track that decoded without error but gave no samples is treated as a failure, with its own
    // message.
    if (buffer.data.isEmpty()) {
        if (error)
            *error = QStringLiteral("The audio track holds no samples");
        return std::nullopt;
    }
    return buffer;
}
