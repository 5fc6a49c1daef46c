/*
 * Decodes the sound track on demand and keeps the converted PCM in m_pending until read() or
 * readAll() takes it. decodeMore() pulls one frame through receiveFrame() and the resampler, and
 * appendConverted() drops what a seek skips before appending the rest. seek() moves the demuxer
 * and sets m_seekTarget, so that the first frame after it decides how many frames to skip or how
 * much silence comes first. read() and readAll() hand out that silence before m_pending. Without a
 * successful open() there is no codec, and seek(), read() and readAll() then return at once.
 */
#include "media/decode/AudioStreamDecoder.h"

#include "media/base/FFmpegError.h"
#include "media/decode/FFmpegFrameReceive.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// The most silence put before a sound track that starts later than a seek's
// target (a track that starts further on than this is damaged, not late).
constexpr qint64 maxSilenceSeconds = 60;
} // namespace

// The packet and frame are allocated once per instance and reused by every later open(); open()
// refuses with "Out of memory" when either is null.
AudioStreamDecoder::AudioStreamDecoder() : m_packet(makeFFmpegPacket()), m_frame(makeFFmpegFrame())
{
}

AudioStreamDecoder::~AudioStreamDecoder()
{
    close();
}

// Resets all decoding state so a later open() or read() starts clean; m_error is kept, so the
// reason for a failure outlives close().
void AudioStreamDecoder::close()
{
    m_resampler.reset();
    m_codec.reset();
    m_file.close();
    m_pending.clear();
    m_skipFrames = 0;
    m_silentFrames = 0;
    m_seekTarget = -1;
    m_atEnd = false;
    m_draining = false;
    m_failed = false;
}

// The format keeps its defaults for the rest: Float samples and Direct mapping.
AudioStreamDecoder::OpenResult AudioStreamDecoder::open(const QString &path, int sampleRate, int channels)
{
    FFmpegAudioFormat format;
    format.sampleRate = sampleRate;
    format.channels = channels;
    return open(path, format);
}

AudioStreamDecoder::OpenResult AudioStreamDecoder::open(const QString &path, const FFmpegAudioFormat &format)
{
    // Closing first drops any file opened before, so one instance can be reopened on another path.
    close();
    m_error.clear();
    m_format = format;
    m_resampler.setFormat(format);
    if (!format.isSupported()) {
        m_error = QStringLiteral("Unsupported audio format requested");
        return OpenResult::Failed;
    }
    if (!m_packet || !m_frame) {
        m_error = QStringLiteral("Out of memory");
        return OpenResult::Failed;
    }
    if (!m_file.open(path, &m_error))
        return OpenResult::Failed;
    AVStream *audio = m_file.audioStream();
    if (!audio) {
        // Closed so isOpen() stays false; the caller tells this apart from a failure by the
        // result, not by m_error.
        m_file.close();
        return OpenResult::NoAudio;
    }
    FFmpegCodecContextPtr context = m_file.openDecoder(audio, 1, &m_error);
    if (!context) {
        m_file.close();
        return OpenResult::Failed;
    }
    m_codec = std::move(context);
    return OpenResult::Opened;
}

// Prefers the audio stream's own end (its start plus its duration) over the file's duration; a
// stream with no start time is measured from the file's zero timestamp.
double AudioStreamDecoder::durationSeconds() const
{
    const AVStream *audio = m_file.audioStream();
    if (audio && audio->duration != AV_NOPTS_VALUE && audio->duration > 0) {
        const qint64 start = audio->start_time != AV_NOPTS_VALUE ? audio->start_time : m_file.zeroTimestamp(audio);
        const double seconds = m_file.toSeconds(start + audio->duration, audio);
        if (std::isfinite(seconds) && seconds > 0)
            return seconds;
    }
    return m_file.durationSeconds();
}

bool AudioStreamDecoder::seek(double seconds)
{
    if (!m_codec)
        return false;
    // A NaN, infinite or negative time seeks to the start.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const qint64 target = m_file.toStreamTimestamp(seconds, m_file.audioStream());
    if (!m_file.seekStream(m_file.audioStreamIndex(), target, &m_error))
        return false;
    // Flushing drops frames the decoder still holds from the old place, which would otherwise come
    // out first.
    avcodec_flush_buffers(m_codec.get());
    // A fresh resampler: what the old one still buffered belongs to the old place.
    m_resampler.reset();
    m_pending.clear();
    m_skipFrames = 0;
    m_silentFrames = 0;
    // Kept in seconds until the next decoded frame; pushFrame() turns it into frames to skip or
    // silence and then clears it.
    m_seekTarget = seconds;
    m_atEnd = false;
    m_draining = false;
    m_failed = false;
    return true;
}

// Example: m_skipFrames 1000 and 1024 frames in gives skip 1000, so 24 frames are appended from
// byte 1000 * frameBytes and m_skipFrames becomes 0; with only 512 frames all are dropped and 488
// stay to skip. Always returns true, so the resampler never stops on it.
bool AudioStreamDecoder::appendConverted(const uint8_t *samples, int frames)
{
    const int frameBytes = m_format.bytesPerFrame();
    const qint64 skip = std::min<qint64>(m_skipFrames, frames);
    m_skipFrames -= skip;
    if (frames > skip)
        m_pending.append(reinterpret_cast<const char *>(samples) + skip * frameBytes, (frames - skip) * frameBytes);
    return true;
}

bool AudioStreamDecoder::pushFrame(const AVFrame *frame)
{
    if (m_seekTarget >= 0) {
        // The first frame after a seek starts at or before the target: drop
        // the output that lies before it. A track that starts after the
        // target is preceded by silence. The decoder moves the time of a
        // frame whose first samples it drops (an encoder's priming) in pts
        // only.
        qint64 timestamp = frame->pts;
        if (timestamp == AV_NOPTS_VALUE)
            timestamp = frame->best_effort_timestamp;
        // With no timestamp at all, nothing is skipped and no silence is added.
        if (timestamp != AV_NOPTS_VALUE) {
            const double start = m_file.toSeconds(timestamp, m_file.audioStream());
            const double early = m_seekTarget - start;
            // Counts are in output frames, at the requested rate. Example: target 10.0 s, a frame
            // starting at 9.98 s and 48000 Hz gives early 0.02 and 960 frames skipped; a frame at
            // 10.5 s gives 24000 frames of silence, capped at 60 * 48000.
            if (std::isfinite(early) && early > 0)
                m_skipFrames = qint64(std::llround(early * m_format.sampleRate));
            else if (std::isfinite(early) && early < 0)
                m_silentFrames = std::min<qint64>(qint64(std::llround(-early * m_format.sampleRate)),
                                                  maxSilenceSeconds * m_format.sampleRate);
        }
        // Cleared whether or not a timestamp was found, so only the first frame after a seek is
        // measured.
        m_seekTarget = -1;
    }
    return m_resampler.push(frame, std::bind_front(&AudioStreamDecoder::appendConverted, this), &m_error);
}

// Returns true after a frame was pushed, even when the resampler kept its output back; at the end
// it returns whether the flush left anything in m_pending. The error count is local, so it starts
// over with each call.
bool AudioStreamDecoder::decodeMore(const std::atomic_bool *cancel)
{
    if (!m_atEnd) {
        // The errors counted stay counted after a packet the decoder takes.
        int decodeErrors = 0;
        FFmpegReceiveOptions options;
        options.stop = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
        options.goodPacketForgives = false;
        int ffmpegError = 0;
        switch (receiveFrame(m_file, m_codec.get(), m_packet.get(), m_file.audioStreamIndex(), m_frame.get(), &m_draining, &decodeErrors,
                             &ffmpegError, options)) {
        case FFmpegReceiveResult::Frame: {
            const bool pushed = pushFrame(m_frame.get());
            // Unreferenced so m_frame can take the next frame.
            av_frame_unref(m_frame.get());
            if (!pushed) {
                m_failed = true;
                return false;
            }
            return true;
        }
        case FFmpegReceiveResult::End:
            m_atEnd = true;
            break;
        case FFmpegReceiveResult::Failed:
            m_error = ffmpegErrorText(QStringLiteral("Cannot decode the audio"), ffmpegError);
            m_failed = true;
            return false;
        case FFmpegReceiveResult::Stopped:
            m_error = QStringLiteral("Cancelled");
            m_failed = true;
            return false;
        }
    }
    // Reached only once the track has ended: flushing drains the resampler's buffered tail into
    // m_pending.
    if (!m_resampler.flush(std::bind_front(&AudioStreamDecoder::appendConverted, this), &m_error)) {
        m_failed = true;
        return false;
    }
    return !m_pending.isEmpty();
}

qint64 AudioStreamDecoder::read(QByteArray &out, qint64 maxFrames, const std::atomic_bool *cancel)
{
    if (!m_codec || maxFrames <= 0)
        return 0;
    const int frameBytes = m_format.bytesPerFrame();
    // Decoding first: the silence due before the track is known with its first frame.
    while (m_silentFrames + m_pending.size() / frameBytes < maxFrames && !m_atEnd && !m_failed) {
        if (!decodeMore(cancel))
            break;
    }
    // Example: maxFrames 1024, 300 silent frames due and 2000 pending gives 300 frames of silence
    // and then 724 pending frames, 1024 in all.
    const qint64 silent = std::min<qint64>(maxFrames, m_silentFrames);
    if (silent > 0) {
        out.append(QByteArray(silent * frameBytes, '\0'));
        m_silentFrames -= silent;
    }
    const qint64 frames = std::min<qint64>(maxFrames - silent, m_pending.size() / frameBytes);
    if (frames > 0) {
        out.append(m_pending.constData(), frames * frameBytes);
        m_pending.remove(0, frames * frameBytes);
    }
    return silent + std::max<qint64>(0, frames);
}

// Delivers silence in chunks of 4096 frames, then all of m_pending in one call, then decodes more.
// Returns false when the sink stops, on a failure or on cancel.
bool AudioStreamDecoder::readAll(const std::function<bool(const void *samples, qint64 frames)> &sink, const std::atomic_bool *cancel)
{
    if (!m_codec)
        return false;
    const int frameBytes = m_format.bytesPerFrame();
    while (true) {
        while (m_silentFrames > 0) {
            const qint64 frames = std::min<qint64>(m_silentFrames, 4096);
            const QByteArray silence(frames * frameBytes, '\0');
            m_silentFrames -= frames;
            if (!sink(silence.constData(), frames))
                return false;
        }
        if (!m_pending.isEmpty()) {
            const qint64 frames = m_pending.size() / frameBytes;
            const bool more = sink(m_pending.constData(), frames);
            m_pending.clear();
            if (!more)
                return false;
        }
        // m_atEnd is set in the same decodeMore() call that flushes the resampler, so the loop has
        // already handed that tail to the sink before it returns here.
        if (m_atEnd)
            return !m_failed;
        // A decodeMore() that pushed a frame the resampler kept back leaves m_pending empty but
        // returns true, so the loop goes on.
        if (!decodeMore(cancel) && (m_failed || m_pending.isEmpty()))
            return !m_failed && m_atEnd;
    }
}
