#include "media/FFmpegFormat.h"

#include "media/MatroskaClusters.h"

#include <set>
#include <vector>

// Seeks in a file whose container refuses them (refusesSeeks()).
//
// Matroska whose blocks lie before their cluster's time has neither cues nor
// times a seek by time could go by, and FFmpeg's seek fails. Reading the
// file from its start for every seek costs a decode of everything before
// the target. Instead the file is read once, packets only, for the byte
// positions of its packets and their times as read in order
// (SeeklessIndex, shared by the file's readers); a seek then goes by byte
// position to the keyframe before its target (for Matroska, to the start of
// the cluster that holds it: the demuxer takes up reading only there), and
// every packet read is placed on the timeline by its position.
//
// Matroska without cues whose blocks carry their times (written to a pipe)
// seeks by time, but the demuxer's seek past the keyframes it has read reads
// every packet up to its target first, in every reader anew (a poster, each
// scrub player, each click on the full player's timeline). The same one pass
// reads the file for all of them, keeping the index the demuxer made while
// reading it through, and each reader's demuxer takes that index over.

namespace {
// How many packets the pass through the file reads between two looks at
// whether it is to stop.
constexpr int packetsBetweenStopChecks = 256;
// How far past the last keyframe the demuxer of a Matroska file without
// cues knows a seek may lie and still be left to the demuxer's own reading
// on (about as far as a landing in an indexed file decodes).
constexpr double readOnSeconds = 10.0;
} // namespace

void FFmpegFormat::readWithoutSeeks(std::shared_ptr<SeeklessIndex> index)
{
    m_seeksRefused = true;
    if (!index)
        index = m_path.isEmpty() ? std::make_shared<SeeklessIndex>() : SeeklessIndex::forFile(m_path);
    m_seekless = std::make_unique<SeeklessReader>(std::move(index), m_videoStream, m_audioStream);
    // The demuxer takes a stream's start from the first time it reads when
    // it has none, and after a seek by position that is any packet's: the
    // start is fixed now, where the packets read from the start begin.
    for (AVStream *stream : {videoStream(), audioStream()}) {
        if (stream && stream->start_time == AV_NOPTS_VALUE)
            stream->start_time = 0;
    }
}

bool FFmpegFormat::refusalKnown()
{
    // Found by another reader of the file, which made its index.
    if (!m_seeksRefused) {
        if (std::shared_ptr<SeeklessIndex> index = SeeklessIndex::madeFor(m_path); index && !index->seeksByTime())
            readWithoutSeeks(std::move(index));
    }
    return m_seeksRefused;
}

int FFmpegFormat::readPacket(AVPacket *packet)
{
    // A file that could not be opened again (gone meanwhile) ends there.
    if (!m_context)
        return AVERROR(EIO);
    if (!m_seekless)
        return av_read_frame(m_context.get(), packet);
    if (m_seekless->takeHeld(packet))
        return 0;
    while (true) {
        const int result = av_read_frame(m_context.get(), packet);
        if (result < 0)
            return result;
        if (!m_seekless->passesOver(*packet)) {
            m_seekless->place(*packet);
            return result;
        }
        av_packet_unref(packet);
    }
}

bool FFmpegFormat::makeSeeklessIndex(const std::shared_ptr<SeeklessIndex> &index)
{
    // Held by the caller: opening the file again for the pass replaces the reader.
    if (index->isMade())
        return true;
    const auto read = [this](SeeklessIndex::Recorder &recorder) {
        if (!seekToStart())
            return false;
        FFmpegPacketPtr packet = makeFFmpegPacket();
        if (!packet)
            return false;
        // Every packet of the streams kept, whatever this reader decodes.
        std::vector<AVDiscard> discards;
        for (unsigned i = 0; i < m_context->nb_streams; ++i) {
            discards.push_back(m_context->streams[i]->discard);
            if (int(i) == m_videoStream || int(i) == m_audioStream)
                m_context->streams[i]->discard = AVDISCARD_DEFAULT;
        }
        m_atStart = false;
        // A file whose seeks by time work needs the demuxer's index only,
        // and which of its entries the packets show to be keyframes.
        const bool byTime = !m_seeksRefused;
        std::set<qint64> keyframesShown;
        bool stopped = false;
        for (int count = 1;; ++count) {
            if (count % packetsBetweenStopChecks == 0 && interrupted()) {
                stopped = true;
                break;
            }
            const int result = av_read_frame(m_context.get(), packet.get());
            if (result == AVERROR(EAGAIN))
                continue;
            if (result < 0)
                break; // the end, or a read error that reading in order stops at too
            const bool keyframe = (packet->flags & AV_PKT_FLAG_KEY) && !(packet->flags & AV_PKT_FLAG_CORRUPT);
            if (!byTime)
                recorder.record(packet->stream_index, packet->pos, packet->pts, packet->dts, packet->duration, keyframe);
            else if (keyframe && packet->stream_index == m_videoStream && packet->pts != AV_NOPTS_VALUE)
                keyframesShown.insert(packet->pts);
            av_packet_unref(packet.get());
        }
        for (unsigned i = 0; i < m_context->nb_streams && i < discards.size(); ++i)
            m_context->streams[i]->discard = discards[i];
        for (const int stream : {m_videoStream, m_audioStream}) {
            if (!byTime || stream < 0)
                continue;
            std::vector<SeeklessIndex::Entry> entries;
            AVStream *kept = m_context->streams[stream];
            for (int i = 0; i < avformat_index_get_entries_count(kept); ++i) {
                const AVIndexEntry *entry = avformat_index_get_entry(kept, i);
                const bool keyframe = stream != m_videoStream || keyframesShown.count(entry->timestamp) > 0;
                entries.push_back({entry->pos, entry->timestamp, entry->size, entry->min_distance, entry->flags, keyframe});
            }
            recorder.keepEntries(stream, entries);
        }
        return !stopped;
    };
    return index->make({m_videoStream, m_audioStream}, read, [this] { return interrupted(); });
}

bool FFmpegFormat::checkSeeks(QString *error)
{
    if (m_seeksChecked || !m_checksIndex || refusalKnown())
        return true;
    m_seeksChecked = true;
    // The seek of the video to its start reads Matroska's cues (where the
    // file has them) and tells whether its seeks work: where it fails the
    // read position is lost, and the file is opened again.
    const qint64 start = videoStream()->start_time != AV_NOPTS_VALUE ? videoStream()->start_time : 0;
    if (av_seek_frame(m_context.get(), m_videoStream, start, AVSEEK_FLAG_BACKWARD) >= 0)
        return true;
    return reopen(error);
}

bool FFmpegFormat::indexReaches(int streamIndex, qint64 timestamp, QString *error)
{
    AVStream *stream = m_context->streams[streamIndex];
    const int count = avformat_index_get_entries_count(stream);
    const AVIndexEntry *last = count > 0 ? avformat_index_get_entry(stream, count - 1) : nullptr;
    const qint64 readOn = av_rescale_q(readOnSeconds, AVRational{1, 1}, stream->time_base);
    if (m_path.isEmpty() || (last && timestamp - last->timestamp <= readOn))
        return true; // the demuxer's own reading on to it costs little
    const std::shared_ptr<SeeklessIndex> index = SeeklessIndex::forFile(m_path);
    if (!makeSeeklessIndex(index)) {
        if (!interrupted())
            return true; // the file could not be read through: the demuxer reads on as it can
        if (error)
            *error = QStringLiteral("Interrupted");
        return false;
    }
    takeOverEntries(*index);
    return true;
}

void FFmpegFormat::takeOverEntries(const SeeklessIndex &index)
{
    if (!index.seeksByTime())
        return;
    for (const int stream : {m_videoStream, m_audioStream}) {
        if (stream < 0)
            continue;
        for (const SeeklessIndex::Entry &entry : index.entries(stream)) {
            av_add_index_entry(m_context->streams[stream], entry.position, entry.timestamp, entry.size, entry.distance, entry.flags);
            if (stream == m_videoStream)
                (entry.keyframe ? m_indexedKeyframes : m_indexedNonKeyframes).insert(entry.timestamp);
        }
    }
}

bool FFmpegFormat::seekByPosition(int streamIndex, qint64 timestamp, QString *error)
{
    if (!m_seekless)
        return seekToStart(error);
    if (!makeSeeklessIndex(m_seekless->index())) {
        if (!interrupted())
            return seekToStart(error); // the file could not be read again
        if (error)
            *error = QStringLiteral("Interrupted");
        return false;
    }
    const KeyframeIndex *keyframes = m_seekless->index()->keyframes(streamIndex);
    KeyframeIndex::Keyframe keyframe;
    if (!keyframes || keyframes->keyframeAtOrBefore(timestamp, &keyframe) != KeyframeIndex::Lookup::Found)
        return seekToStart(error);
    // Where a demuxer takes up reading after a seek by byte position
    // depends on where its parsing stood: Matroska's, inside a cluster, goes
    // on after that one (past the packet, where it seeks backwards), and at
    // the end it stays there. Opened again it stands near the start: a
    // packet beyond what opening read is sought to; else, or where that
    // fails too, read from the start.
    if (landAt(keyframe.position, true))
        return true;
    if (!reopen(error))
        return false;
    if (keyframe.position > avio_tell(m_context->pb) && landAt(keyframe.position, true))
        return true;
    if (!m_atStart && !reopen(error))
        return false;
    if (landAt(keyframe.position, false))
        return true;
    if (error)
        *error = QStringLiteral("Cannot read the file at %1").arg(keyframe.position);
    return false;
}

bool FFmpegFormat::landAt(qint64 position, bool seek)
{
    if (seek) {
        // A Matroska demuxer takes up reading at the start of a cluster only.
        const qint64 from = MatroskaClusters::isMatroska(m_context.get()) ? MatroskaClusters::startOf(m_context->pb, position) : position;
        if (from < 0 || av_seek_frame(m_context.get(), -1, from, AVSEEK_FLAG_BYTE) < 0)
            return false;
    }
    m_read = true;
    m_atStart = false;
    restartRun(false);
    m_seekless->restartAt(position);
    // Reading at or before the packet will do: those before it are passed over.
    FFmpegPacketPtr first = makeFFmpegPacket();
    int result = first ? AVERROR(EAGAIN) : AVERROR(ENOMEM);
    while (result == AVERROR(EAGAIN))
        result = av_read_frame(m_context.get(), first.get());
    if (result < 0 || first->pos < 0 || first->pos > position)
        return false;
    if (!m_seekless->passesOver(*first)) {
        m_seekless->place(*first);
        m_seekless->hold(first.get());
    }
    return true;
}
