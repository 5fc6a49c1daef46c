#include "media/decode/FFmpegVideoDecoder.h"

#include "media/base/FFmpegError.h"
#include "media/decode/FFmpegFrameReceive.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

std::atomic<quint64> framesDecoded{0};

qint64 packetDuration(const AVFrame *frame)
{
#if LIBAVUTIL_VERSION_MAJOR >= 58
    return frame->duration;
#else
    return frame->pkt_duration;
#endif
}
} // namespace

int FFmpegVideoDecoder::pooledThreadCount()
{
    return 1;
}

int FFmpegVideoDecoder::oneOffThreadCount()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

FFmpegVideoDecoder::FFmpegVideoDecoder() : m_packet(makeFFmpegPacket())
{
}

FFmpegVideoDecoder::~FFmpegVideoDecoder() = default;

void FFmpegVideoDecoder::resetPosition()
{
    for (DecodedFrame *frame : {&m_current, &m_previous, &m_pending})
        frame->clear();
    m_hasFrame = false;
    m_atEnd = false;
    m_draining = false;
    m_hasPrevious = false;
    m_hasPending = false;
    m_runSound = false;
    m_runFromStart = false;
    m_runFirstFrame = AV_NOPTS_VALUE;
    m_concealedAtLastFrame = m_concealments.count(); // what was logged before belongs to frames gone
    m_doubtedOutputs = 0;
    m_uncertainOutputs = 0;
    m_sentTimes.clear();
    m_position = AV_NOPTS_VALUE;
}

quint64 FFmpegVideoDecoder::framesDecodedInProcess()
{
    return framesDecoded.load(std::memory_order_relaxed);
}

std::optional<qint64> FFmpegVideoDecoder::groupOf(qint64 timestamp) const
{
    return m_format.keyframeAtOrBefore(timestamp);
}

bool FFmpegVideoDecoder::canStartEarlier() const
{
    if (!m_hasFrame || m_runFromStart || m_damagedRuns >= maxEarlierStarts)
        return false;
    const std::optional<qint64> group = groupOf(m_current.timestamp);
    return !(group && m_notes->isDamagedGroup(*group));
}

bool FFmpegVideoDecoder::frameIsFinal() const
{
    if (!frameIsDamaged() || m_runFromStart)
        return m_hasFrame;
    const std::optional<qint64> group = groupOf(m_current.timestamp);
    return group && m_notes->isDamagedGroup(*group);
}

void FFmpegVideoDecoder::noteLastingDamage()
{
    // Decoded from a keyframe before its group's own (or from the start of
    // the stream), and damaged all the same: the damage is in the file.
    const std::optional<qint64> group = groupOf(m_current.timestamp);
    if (group && (m_runFromStart || (m_runFirstFrame != AV_NOPTS_VALUE && m_runFirstFrame < *group)))
        m_notes->noteDamagedGroup(*group);
}

QSize FFmpegVideoDecoder::displaySize() const
{
    return m_hasFrame ? FFmpegFrameConverter::displaySize(m_current.picture.get(), m_orientation) : m_format.displaySize();
}

double FFmpegVideoDecoder::frameDuration() const
{
    const double rate = frameRate();
    return rate > 0 ? 1.0 / rate : 1.0 / 30.0;
}

qint64 FFmpegVideoDecoder::frameDurationTicks() const
{
    const AVStream *video = stream();
    if (!video)
        return 1;
    const double ticks = frameDuration() / av_q2d(video->time_base);
    return std::isfinite(ticks) ? std::max<qint64>(1, std::llround(ticks)) : 1;
}

qint64 FFmpegVideoDecoder::durationOf(const AVFrame *frame) const
{
    const qint64 duration = packetDuration(frame);
    return duration > 0 ? duration : frameDurationTicks();
}

bool FFmpegVideoDecoder::durationStated(const AVFrame *frame) const
{
    // QuickTime and MP4 state each frame's duration in their sample tables.
    // Other containers' frames get the common step whatever they last: the
    // track's default (Matroska's DefaultDuration) or, where the file
    // states none, one step at the rate that libavformat fills in. A frame
    // shorter than that step would seem to be on show past the next one's
    // start until the next frame is decoded.
    const AVFormatContext *context = m_format.context();
    const bool perFrame = context && context->iformat && context->iformat->name && std::strstr(context->iformat->name, "mov");
    return perFrame && packetDuration(frame) > 0;
}

double FFmpegVideoDecoder::frameTime() const
{
    return m_hasFrame ? m_format.toSeconds(m_current.timestamp, stream()) : 0;
}

qint64 FFmpegVideoDecoder::toTimestamp(double seconds) const
{
    return m_format.toStreamTimestamp(seconds, stream());
}

double FFmpegVideoDecoder::toSeconds(qint64 timestamp) const
{
    return m_format.toSeconds(timestamp, stream());
}

bool FFmpegVideoDecoder::checkOpen(QString *error) const
{
    if (m_codec)
        return true;
    if (error)
        *error = QStringLiteral("The decoder is not open");
    return false;
}

std::optional<qint64> FFmpegVideoDecoder::previousTimestamp() const
{
    if (!m_hasFrame || !m_hasPrevious)
        return std::nullopt;
    return m_previous.timestamp;
}

qint64 FFmpegVideoDecoder::frameEndTimestamp() const
{
    if (!m_hasFrame)
        return AV_NOPTS_VALUE;
    if (m_hasPending)
        return m_pending.timestamp > m_current.timestamp ? m_pending.timestamp : AV_NOPTS_VALUE;
    if (const std::optional<qint64> next = nextStartSent())
        return *next;
    // At the end of the stream (unless the end is only where decoding was
    // told to stop) the last frame lasts its duration. Before that a frame
    // ends where the next one starts: a duration the container states for
    // the frame itself is taken for that once durations were seen to hold;
    // the common step (durationStated()) never is, or the frame shown at a
    // time would depend on whether the next one was decoded yet.
    const bool last = atEnd() && !m_lastDecoded;
    return last || (m_current.endStated && m_durationsHeld && !m_durationOverran) ? m_current.end : AV_NOPTS_VALUE;
}

bool FFmpegVideoDecoder::covers(qint64 timestamp) const
{
    if (!m_hasFrame || timestamp == AV_NOPTS_VALUE)
        return false;
    if (timestamp <= m_current.timestamp)
        return timestamp == m_current.timestamp || m_current.isFirst;
    if (!m_hasPending && atEnd() && !m_lastDecoded)
        return true; // past the last frame the last one is on show
    const qint64 end = frameEndTimestamp();
    return end != AV_NOPTS_VALUE && timestamp < end;
}

void FFmpegVideoDecoder::setSkipNonReference(bool skip)
{
    if (!m_codec || skip == m_skipping)
        return;
    m_skipping = skip;
    if (skip)
        m_hasPrevious = false;
    else
        m_uncertainOutputs = uncertainOutputsAfterSkipping + pipelineDelayFrames();
    updatePacketFilter();
}

void FFmpegVideoDecoder::setWantedFrames(std::function<bool(qint64 timestamp)> wanted)
{
    const bool was = bool(m_wanted);
    m_wanted = std::move(wanted);
    if (m_wanted)
        m_hasPrevious = false;
    else if (was)
        m_uncertainOutputs = uncertainOutputsAfterSkipping + pipelineDelayFrames();
    updatePacketFilter();
}

void FFmpegVideoDecoder::setLastDecoded(std::optional<qint64> timestamp)
{
    m_lastDecoded = timestamp;
    updatePacketFilter();
}

void FFmpegVideoDecoder::updatePacketFilter()
{
    if (m_codec && !m_skipping && !m_wanted)
        m_codec->skip_frame = AVDISCARD_DEFAULT;
    if (!m_skipping && !m_wanted && !m_lastDecoded) {
        m_packetFilter = {};
        return;
    }
    m_packetFilter = [this](const AVPacket &packet) {
        // Decoding times only grow: every later packet is shown after this one's decoding time.
        if (m_lastDecoded && packet.dts != AV_NOPTS_VALUE && packet.dts > *m_lastDecoded)
            return false;
        // A packet without a presentation time (AVI's, whose frames are
        // timed by the packet that was sent when they came out) is always
        // decoded: a frame skipped there would shift the times of every
        // frame after it onto its neighbour's picture.
        const bool timed = packet.pts != AV_NOPTS_VALUE;
        const bool skip = timed && (m_skipping || (m_wanted && !m_wanted(packet.pts)));
        m_codec->skip_frame = skip ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        return true;
    };
}

int FFmpegVideoDecoder::pipelineDelayFrames() const
{
    if (!m_codec)
        return 0;
    return std::max(1, m_codec->thread_count) + std::max(0, m_codec->has_b_frames);
}

bool FFmpegVideoDecoder::isFirstFrameOfStream(const AVFrame *frame) const
{
    AVStream *video = stream();
    const qint64 timestamp = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (video->start_time != AV_NOPTS_VALUE && timestamp != AV_NOPTS_VALUE)
        return timestamp <= video->start_time;
    if (frame->pkt_dts != AV_NOPTS_VALUE && !m_format.keepsOwnKeyframeIndex() && avformat_index_get_entries_count(video) > 0)
        return frame->pkt_dts <= avformat_index_get_entry(video, 0)->timestamp;
    return false;
}

void FFmpegVideoDecoder::noteSent(const AVPacket &packet)
{
    // A packet without a presentation time gives its frame the decoding
    // time (such packets are never skipped, see updatePacketFilter()).
    m_sentTimes.push_back(packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts);
    if (m_sentTimes.size() > sentTimesKept)
        m_sentTimes.pop_front();
}

bool FFmpegVideoDecoder::provenToFollow(qint64 timestamp) const
{
    // Decoders give frames out in the order they are shown: every frame
    // shown before this one was sent before it came out, so the latest
    // time sent before its own is that of the frame right before it.
    if (!m_hasFrame || timestamp == AV_NOPTS_VALUE)
        return false;
    std::optional<qint64> before;
    for (const qint64 sent : m_sentTimes) {
        if (sent == AV_NOPTS_VALUE)
            return false; // untimed packets: the order is not known
        if (sent < timestamp && (!before || sent > *before))
            before = sent;
    }
    return before && *before == m_current.timestamp;
}

std::optional<qint64> FFmpegVideoDecoder::nextStartSent() const
{
    // A frame not sent yet that is shown between the current one and the
    // frames sent after it would have more frames before it in the file
    // and after it on show than the decoder reorders: with more sent, the
    // earliest of them is the next frame. Not where each picture is sent as
    // two field packets.
    if (!m_hasFrame || !m_codec || m_format.picturesAreFieldPairs())
        return std::nullopt;
    bool currentSent = false;
    int later = 0;
    std::optional<qint64> next;
    for (const qint64 sent : m_sentTimes) {
        if (sent == AV_NOPTS_VALUE)
            return std::nullopt;
        currentSent = currentSent || sent == m_current.timestamp;
        if (sent > m_current.timestamp) {
            ++later;
            next = next ? std::min(*next, sent) : sent;
        }
    }
    return currentSent && later > std::max(0, m_codec->has_b_frames) ? next : std::nullopt;
}

bool FFmpegVideoDecoder::backUp()
{
    if (!m_hasFrame || !m_hasPrevious || m_hasPending)
        return false;
    std::swap(m_pending, m_current);
    std::swap(m_current, m_previous);
    m_previous.clear();
    m_position = m_current.timestamp;
    m_hasPrevious = false;
    m_hasPending = true;
    return true;
}

bool FFmpegVideoDecoder::decodeNextFrame(QString *error)
{
    if (!checkOpen(error))
        return false;
    if (m_hasPending) {
        takePending();
        return true;
    }
    int errorsSeen = 0;
    if (!receive(&errorsSeen, error))
        return false;
    m_received.damaged = judgeReceived(errorsSeen);
    const bool follows = timeReceived();
    keepReceived(follows);
    return true;
}

void FFmpegVideoDecoder::takePending()
{
    // The frame that backUp() put aside follows the current one.
    std::swap(m_previous, m_current);
    std::swap(m_current, m_pending);
    m_pending.clear();
    m_hasPrevious = true;
    m_position = m_current.timestamp;
    m_hasPending = false;
}

bool FFmpegVideoDecoder::receive(int *errorsSeen, QString *error)
{
    int decodeErrors = 0;
    FFmpegReceiveOptions options;
    options.stop = [this] { return m_interrupt && m_interrupt->load(); };
    options.stopBeforeEachReceive = true;
    options.beforeSend = [this](const AVPacket &packet) {
        if (m_packetFilter && !m_packetFilter(packet))
            return false;
        noteSent(packet);
        return true;
    };
    options.errorsSeen = errorsSeen;
    int ffmpegError = 0;
    // A file whose index lists no picture it holds whole (cut inside its
    // first) has nothing to decode: a part of a picture is none.
    const FFmpegReceiveResult received = m_atEnd || (!m_hasFrame && m_format.holdsNoPictures())
                                             ? FFmpegReceiveResult::End
                                             : receiveFrame(m_format, m_codec.get(), m_packet.get(), m_format.videoStreamIndex(),
                                                            m_received.picture.get(), &m_draining, &decodeErrors, &ffmpegError, options);
    if (received == FFmpegReceiveResult::Stopped) {
        if (error)
            *error = QStringLiteral("Interrupted");
        return false;
    }
    // What comes out of encrypted packets is noise, or nothing at all.
    if (m_format.isEncrypted()) {
        if (error)
            *error = QStringLiteral("The video is encrypted and cannot be decoded");
        return false;
    }
    // Why the decoder refused the packets: the first error it logged, else
    // its return code's text.
    const auto cannotDecode = [&] {
        const QString logged = QString::fromStdString(m_concealments.firstError());
        return QStringLiteral("Cannot decode the video: ") + (logged.isEmpty() ? ffmpegErrorText(ffmpegError) : logged);
    };
    if (received == FFmpegReceiveResult::Failed) {
        if (error)
            *error = cannotDecode();
        return false;
    }
    if (received == FFmpegReceiveResult::End) {
        m_atEnd = true;
        // No frame from the file's start: it holds no pictures, or only
        // pictures the decoder refused.
        if (error && (m_hasFrame || !m_format.runsFromFileStart()))
            *error = QStringLiteral("End of the video");
        else if (error)
            *error = *errorsSeen > 0 && ffmpegError < 0 ? cannotDecode() : QStringLiteral("The file holds no pictures");
        return false;
    }
    framesDecoded.fetch_add(1, std::memory_order_relaxed);
    // The container's pixel aspect ratio wins over the codec's, as the
    // probe and the ffmpeg tool take it.
    AVFrame *frame = m_received.picture.get();
    frame->sample_aspect_ratio = av_guess_sample_aspect_ratio(m_format.context(), stream(), frame);
    return true;
}

bool FFmpegVideoDecoder::judgeReceived(int errorsSeen)
{
    const AVFrame *frame = m_received.picture.get();
    const int concealments = m_concealments.count();
    const int concealed = concealments - m_concealedAtLastFrame;
    m_concealedAtLastFrame = concealments;
    // The first frame after a seek: H.264's decoder hands out no frame of a
    // run before the run recovers (from an IDR or a recovery point), others
    // hand out what they decode from nothing (the predicted frame a
    // container wrongly lists as a keyframe).
    if (!m_hasFrame)
        m_runSound = stream()->codecpar->codec_id == AV_CODEC_ID_H264;
    // Concealment logged since the frame before is of this frame or of one
    // that frame threads and reordering decode ahead of it: this frame and
    // as many after it count as flagged (the doubt costs a decode from further
    // back, never a damaged frame on show).
    if (concealed > 0)
        m_doubtedOutputs = pipelineDelayFrames();
    const bool doubted = m_doubtedOutputs > 0;
    if (doubted)
        --m_doubtedOutputs;
    const bool flagged = (frame->flags & AV_FRAME_FLAG_CORRUPT) || frame->decode_error_flags != 0 || doubted;
    const bool standsAlone = frame->key_frame || frame->pict_type == AV_PICTURE_TYPE_I;
    if (standsAlone && !flagged)
        m_runSound = true; // errors before it were those of other frames
    else if (flagged || errorsSeen > 0)
        m_runSound = false; // and the frames that refer to it, up to the next keyframe
    return !m_runSound;
}

bool FFmpegVideoDecoder::timeReceived()
{
    const AVFrame *frame = m_received.picture.get();
    qint64 timestamp = frame->best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE)
        timestamp = frame->pts;
    if (timestamp == AV_NOPTS_VALUE) {
        // No time at all: continue from the previous frame.
        const qint64 previous = m_hasFrame ? m_current.end : m_position;
        timestamp = previous == AV_NOPTS_VALUE ? 0 : previous;
    }
    m_received.timestamp = timestamp;
    m_received.end = timestamp + durationOf(frame);
    m_received.endStated = durationStated(frame);
    // Decoding from the start of the stream, right after opening.
    const bool freshStart = !m_hasFrame && m_position != AV_NOPTS_VALUE;
    m_received.isFirst = freshStart || isFirstFrameOfStream(frame);
    // Right after skipping, frames skipped may still be in flight: whether
    // this frame follows the one before is known only from the times sent.
    const bool certain = !m_skipping && m_uncertainOutputs == 0;
    const bool follows = m_hasFrame && !m_wanted && (certain || provenToFollow(timestamp));
    if (m_uncertainOutputs > 0)
        --m_uncertainOutputs;
    if (follows && m_current.endStated) {
        if (timestamp < m_current.end)
            m_durationOverran = true;
        else
            m_durationsHeld = true;
    }
    return follows;
}

void FFmpegVideoDecoder::keepReceived(bool follows)
{
    // The first frame of a run (after opening or a seek) tells where the run began.
    if (!m_hasFrame) {
        m_runFromStart = m_received.isFirst || m_format.runsFromFileStart();
        m_runFirstFrame = m_received.timestamp;
    }
    // The AVFrames go round: the one of the frame dropped takes the next frame received.
    if (m_hasFrame)
        std::swap(m_previous, m_current);
    std::swap(m_current, m_received);
    m_received.clear();
    m_hasPrevious = follows;
    m_position = m_current.timestamp;
    m_hasFrame = true;
    if (m_current.picture->key_frame)
        m_format.noteKeyframe(m_current.timestamp);
    if (m_current.damaged)
        noteLastingDamage();
}

QImage FFmpegVideoDecoder::frameImage(QSize maxSize, QString *error)
{
    if (!m_hasFrame) {
        if (error)
            *error = QStringLiteral("No frame decoded");
        return {};
    }
    return m_converter.convert(m_current.picture.get(), maxSize, m_orientation, error);
}

QImage FFmpegVideoDecoder::frameImage(FFmpegFrameConverter &converter, QSize maxSize, QString *error)
{
    if (!m_hasFrame) {
        if (error)
            *error = QStringLiteral("No frame decoded");
        return {};
    }
    return converter.convert(m_current.picture.get(), maxSize, m_orientation, error);
}
