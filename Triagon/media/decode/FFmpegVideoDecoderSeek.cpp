#include "media/decode/FFmpegVideoDecoder.h"

#include "media/base/FFmpegError.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>

// Seeks of an FFmpegVideoDecoder: to the keyframe before a time, to the
// frame on show at a time, and to any frame near one.

namespace {
// A seek is skipped in favour of decoding on when the target lies at most
// this far ahead of the current frame: cheaper than a keyframe seek for
// frame steps and forward scrubbing.
constexpr double decodeOnLimitSeconds = 1.0;
// A keyframe seek that lands on a frame shown after its target goes back one
// keyframe further, at most this often (B-frames are shown after the
// keyframe they follow in the file, so the seek can land one keyframe late).
constexpr int maxSeekRetries = 4;

// A frame decoded without reference to others: damage it shows is its own,
// and it passes on to every frame decoded after it up to the next such frame.
bool standsAlone(const AVFrame *frame)
{
    return frame->key_frame || frame->pict_type == AV_PICTURE_TYPE_I;
}
} // namespace

bool FFmpegVideoDecoder::seekTo(qint64 timestamp, QString *error)
{
    m_damagedRuns = 0;
    if (!m_format.seekToKeyframeFor(timestamp, error))
        return false;
    avcodec_flush_buffers(m_codec.get());
    resetPosition();
    return true;
}

bool FFmpegVideoDecoder::seekToFileStart(QString *error)
{
    const bool sought = m_format.seekToStart(error);
    avcodec_flush_buffers(m_codec.get());
    resetPosition();
    return sought;
}

bool FFmpegVideoDecoder::decodeOnlyNextPacket(QString *error)
{
    // The first packet after a seek to a keyframe is that keyframe: the
    // decoder is drained right after it, so that it gives the frame out at
    // once instead of after the frames it would wait for to reorder them.
    const int videoIndex = m_format.videoStreamIndex();
    for (int packets = 0; packets < maxConsecutiveDecodeErrors; ++packets) {
        bool draining = false;
        const std::optional<int> sent = m_format.sendNextPacket(m_codec.get(), m_packet.get(), videoIndex, &draining);
        if (draining) {
            m_draining = true;
            break;
        }
        if (sent && *sent >= 0) {
            avcodec_send_packet(m_codec.get(), nullptr);
            m_draining = true;
            break;
        }
    }
    return decodeNextFrame(error);
}

bool FFmpegVideoDecoder::seekToKeyframeBefore(qint64 target, QString *error)
{
    if (!checkOpen(error))
        return false;
    return landOnKeyframe(target, target, 0, error);
}

qint64 FFmpegVideoDecoder::beforeRun(qint64 fallback) const
{
    // The packet the seek landed on (the frame that came out may be a later
    // one: decoders drop frames that cannot be made, and frame threads hand
    // out other packets' decoding times).
    if (const std::optional<qint64> first = m_format.firstPacketOfRun())
        return *first - 1;
    return (m_hasFrame && m_current.picture->pkt_dts != AV_NOPTS_VALUE ? m_current.picture->pkt_dts : fallback) - 1;
}

bool FFmpegVideoDecoder::landOnKeyframe(qint64 target, qint64 seekTarget, int damagedRuns, QString *error)
{
    bool fromStart = false;
    for (int attempt = 0;; ++attempt) {
        const bool sought = fromStart ? seekToFileStart(error) : seekTo(seekTarget, error);
        m_damagedRuns = damagedRuns;
        if (!sought)
            return false;
        if (!decodeNextFrame(error)) {
            // A seek that left nothing to decode (a container that lands
            // nowhere): from the start, where decoding always begins.
            if (m_runFromStart || fromStart || m_format.runsFromFileStart() || interrupted())
                return false;
            // A truncated file whose index lists keyframes past its end: the
            // last keyframe it holds, whose frames run to its end, instead
            // of every frame from the start.
            if (const std::optional<qint64> held = m_format.keyframeHeldBefore(seekTarget); held && attempt < maxSeekRetries) {
                seekTarget = *held;
                continue;
            }
            // Nothing came out before the last packet to decode: the group
            // holds no picture (its keyframe lost, as on a card whose blocks
            // were zeroed), and from the keyframe before, the frames before
            // it do, as for a landing that comes out late.
            if (m_lastDecoded && attempt < maxSeekRetries) {
                seekTarget = std::min(seekTarget - frameDurationTicks(), beforeRun(seekTarget));
                continue;
            }
            fromStart = true;
            continue;
        }
        const bool late = m_current.timestamp > target && !m_current.isFirst;
        if ((!late && !m_current.damaged) || m_runFromStart || attempt >= maxSeekRetries)
            return true;
        if (m_current.damaged) {
            // The keyframe does not decode alone: from the one before it, once
            // (a damaged keyframe comes out no cleaner from further back, and
            // the start of a long file lies far back); a group known to be
            // damaged not even that.
            if (!canStartEarlier())
                return true; // the best frame there is
            ++damagedRuns;
            seekTarget = std::min(seekTarget, beforeRun(target));
            continue;
        }
        // Shown after the target: the keyframe before this one holds it.
        const qint64 earlier = std::min(seekTarget, beforeRun(target));
        seekTarget = earlier < seekTarget - frameDurationTicks() ? earlier : seekTarget - frameDurationTicks();
    }
}

bool FFmpegVideoDecoder::startEarlier(QString *error)
{
    if (!checkOpen(error))
        return false;
    if (!canStartEarlier()) {
        if (error)
            *error = QStringLiteral("Decoding began at the start of the video already");
        return false;
    }
    const qint64 target = m_current.timestamp;
    return landOnKeyframe(target, beforeRun(target), m_damagedRuns + 1, error);
}

bool FFmpegVideoDecoder::decodeKeyframeAlone(qint64 timestamp, QString *error)
{
    if (!checkOpen(error))
        return false;
    // Every frame a keyframe: the frame's own packet where the index places
    // it (an AVI's seek reads the sound interleaved since the chunk of sound
    // that plays with it), else the demuxer's seek.
    if (isIntraOnly() && m_format.readIndexedFrame(timestamp, m_packet.get())) {
        m_damagedRuns = 0;
        avcodec_flush_buffers(m_codec.get());
        resetPosition();
        const int sent = avcodec_send_packet(m_codec.get(), m_packet.get());
        av_packet_unref(m_packet.get());
        if (sent >= 0) {
            avcodec_send_packet(m_codec.get(), nullptr);
            m_draining = true;
            return decodeNextFrame(error);
        }
    }
    return seekTo(timestamp, error) && decodeOnlyNextPacket(error);
}

bool FFmpegVideoDecoder::seekExact(double seconds, QString *error)
{
    if (!checkOpen(error))
        return false;
    if (!std::isfinite(seconds))
        seconds = 0;
    const qint64 target = toTimestamp(seconds);
    if (!covers(target)) {
        const qint64 from = m_hasFrame ? m_current.timestamp : m_position;
        const double ahead = from == AV_NOPTS_VALUE ? -1 : double(target - from) * av_q2d(stream()->time_base);
        // A decoder drained (a keyframe decoded alone, the end of what it
        // was to decode) gives no frame further without a seek.
        const bool decodeOn = !atEnd() && !m_draining && from != AV_NOPTS_VALUE && ahead >= 0 && ahead <= decodeOnLimitSeconds;
        if (!decodeOn && !seekToKeyframeBefore(target, error))
            return false;
        if (!decodeOnTo(target, seconds, error))
            return false;
    }
    // A damaged frame: the same from further back, where it may come out clean.
    while (frameIsDamaged() && canStartEarlier()) {
        if (!startEarlier(error) || !decodeOnTo(target, seconds, error))
            return false;
    }
    return true;
}

bool FFmpegVideoDecoder::decodeOnTo(qint64 target, double seconds, QString *error)
{
    if (covers(target) || (m_hasFrame && m_current.timestamp > target))
        return true; // there, or the first frame of the stream is
    // On to the frame known to be on show (covers()), else to the first
    // frame that starts at or after the target: when it starts after it,
    // the frame before it is on show.
    QString decodeError;
    while (decodeNextFrame(&decodeError)) {
        if (covers(target))
            return true;
        if (m_current.timestamp > target) {
            if (m_hasPrevious && m_previous.timestamp <= target)
                backUp();
            return true;
        }
    }
    if (m_hasFrame && !interrupted())
        return true; // the target lies past the last frame: stay on the last one
    if (error)
        *error = m_atEnd ? QStringLiteral("No frame at %1 s").arg(seconds) : decodeError;
    return false;
}

int FFmpegVideoDecoder::estimatedFramesNear(const FFmpegFormat &format, double seconds, double before, double after)
{
    AVStream *video = format.videoStream();
    if (!video)
        return -1;
    const qint64 target = format.toStreamTimestamp(seconds, video);
    const qint64 low = format.toStreamTimestamp(seconds - std::max(0.0, before), video);
    const qint64 high = format.toStreamTimestamp(seconds + std::max(0.0, after), video);
    // The last keyframe up to the span's end lies in the span: that one frame.
    if (const std::optional<qint64> latest = format.keyframeAtOrBefore(high); latest && *latest >= low)
        return 1;
    const std::optional<qint64> keyframe = format.keyframeAtOrBefore(target);
    if (!keyframe)
        return -1;
    const double rate = format.frameRate();
    const double span = double(low - *keyframe) * av_q2d(video->time_base);
    return std::max(1, int(std::ceil(span * (rate > 0 ? rate : 30.0))) + 1);
}

bool FFmpegVideoDecoder::seekNear(double seconds, double before, double after, QString *error)
{
    if (!checkOpen(error))
        return false;
    if (!std::isfinite(seconds))
        seconds = 0;
    // Frames before the first picture (the pre-roll an edit list leaves
    // out, decoded from a keyframe before it and often damaged) are no
    // picture of the clip: the span begins at the first picture at most.
    const qint64 target = toTimestamp(seconds);
    const qint64 high = toTimestamp(std::max(0.0, seconds + std::max(0.0, after)));
    const qint64 low = std::min(high, toTimestamp(std::max(0.0, seconds - std::max(0.0, before))));
    const auto within = [&] { return m_hasFrame && m_current.timestamp >= low && m_current.timestamp <= high; };
    if (within())
        return true;

    // A keyframe in the span, the one before the target or else the one
    // after it: that one frame is all there is to decode. Where the file
    // keeps no index, the packets up to the span's end tell them.
    if (m_format.keepsOwnKeyframeIndex())
        m_format.learnKeyframeFor(high);
    // The span's keyframe when it came out damaged: where it was sought,
    // and its decoding and presentation times.
    struct DamagedKeyframe
    {
        qint64 seek;
        qint64 decoded;
        qint64 shown;
    };
    std::optional<DamagedKeyframe> damaged;
    {
        const std::optional<qint64> keyframe = m_format.keyframeAtOrBefore(target);
        const std::optional<qint64> latest = m_format.keyframeAtOrBefore(high);
        // A seek lands on the last keyframe shown at or before its time.
        std::optional<qint64> seekTime;
        if (keyframe && *keyframe >= low)
            seekTime = target;
        else if (latest && *latest > target)
            seekTime = high;
        if (seekTime && seekTo(*seekTime, error) && decodeOnlyNextPacket(error) && within()) {
            if (frameIsFinal())
                return true;
            if (frameIsDamaged())
                damaged = DamagedKeyframe{*seekTime, m_format.firstPacketOfRun().value_or(m_current.timestamp), m_current.timestamp};
        }
    }
    // Decode on to the span, skipping what nobody sees on the way: a frame
    // that no other refers to is decoded only when it is shown in the span,
    // judged packet by packet from the keyframe on (a margin for the frames
    // in flight would cover a whole short stretch, and decode every frame
    // of it). Within a second of the end every frame is decoded: past the
    // last frame the last one is taken, whatever it is.
    const qint64 wantedFrom = std::min(low, toTimestamp(durationSeconds() - 1.0));
    setWantedFrames([wantedFrom](qint64 shown) { return shown >= wantedFrom; });
    const auto endSkipping = qScopeGuard([this] { setWantedFrames({}); });
    if (!seekToKeyframeBefore(target, error))
        return false;
    // The span's own keyframe came out damaged, and so did the keyframe the
    // landing went back to before the span: the frames between them follow
    // a damaged one, so none of them in the span is clean. The span's
    // keyframe alone is the best there is, for the cost of one frame rather
    // than of the damaged group.
    if (damaged && m_current.timestamp < low && frameIsDamaged() && standsAlone(m_current.picture.get()))
        return seekTo(damaged->seek, error) && decodeOnlyNextPacket(error);
    // Clean frames of the span before that keyframe: frame threads decode
    // ahead of the frame they hand out, and the damage they would meet in
    // the keyframe would cast doubt on those frames. Nothing from it on is
    // decoded on the way.
    const bool stopBeforeDamage = damaged && !m_lastDecoded && damaged->shown > low && m_current.timestamp < damaged->shown;
    if (stopBeforeDamage)
        setLastDecoded(damaged->decoded - 1);
    const auto endStop = qScopeGuard([&] {
        if (stopBeforeDamage)
            setLastDecoded(std::nullopt);
    });
    if (!decodeOnToSpan(low, error))
        return false;
    // A damaged frame: the same from further back, where it may come out clean.
    while (frameIsDamaged() && canStartEarlier()) {
        if (!startEarlier(error) || !decodeOnToSpan(low, error))
            return false;
    }
    return true;
}

bool FFmpegVideoDecoder::decodeOnToSpan(qint64 low, QString *error)
{
    if (m_current.timestamp >= low)
        return true; // in the span, or past it (the first frame of the stream, or a keyframe)
    QString decodeError;
    while (decodeNextFrame(&decodeError)) {
        if (m_current.timestamp >= low)
            return true;
    }
    if (m_hasFrame && !interrupted())
        return true; // past the last frame: the last one
    if (error)
        *error = decodeError;
    return false;
}

bool FFmpegVideoDecoder::seekKeyframe(double seconds, QString *error)
{
    if (!checkOpen(error))
        return false;
    if (!std::isfinite(seconds))
        seconds = 0;
    return seekToKeyframeBefore(toTimestamp(seconds), error);
}
