#include "media/container/FFmpegFormat.h"
#include "media/container/H264Packet.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <vector>

// Seeks in a file whose demuxer's index lists only the packets read so far:
// a Matroska file without cues whose blocks carry their times (a recording
// written to a pipe; one whose blocks carry none refuses seeks,
// FFmpegFormatSeekless.cpp), and an AVI that lost its index (a camera's
// file cut short by a dead battery). Matroska's seek past the keyframes it has
// read reads on through every packet up to its target first; AVI's lands on
// the last packet it read, and the decoder reads and decodes on from there.
// The readers of the file share what they read instead (CuelessIndex), so
// that the file is read once, as far as they went, and a seek goes straight
// to its keyframe.

namespace {
// How far past the keyframes the demuxer knows a seek may lie and still be
// left to its own reading on (about what a landing in an indexed file
// decodes); reading on for the file goes as far past its target.
constexpr double readOnSeconds = 10.0;
// An AVI's reading on goes only a little past its target: its demuxer's
// seek needs no more, and a poster near the start reads no further.
constexpr double aviReadOnSeconds = 1.0;
// How many packets are read between two looks at whether to stop.
constexpr int packetsBetweenStopChecks = 256;
// The time of an index entry that is no frame, after every frame of a file.
constexpr qint64 afterEveryFrame = std::numeric_limits<qint64>::max() / 8;

} // namespace

bool FFmpegFormat::checkSeeks(QString *error)
{
    // Read to its end by a reader of the file, whose seeks worked.
    if (m_seeksChecked || !m_checksIndex || refusalKnown() || m_entriesToEnd)
        return true;
    m_seeksChecked = true;
    // The seek of the video to its start reads Matroska's cues (where the
    // file has them) and tells whether its seeks work: where it fails the
    // read position is lost, and the file is opened again.
    const qint64 start = videoStream()->start_time != AV_NOPTS_VALUE ? videoStream()->start_time : 0;
    if (av_seek_frame(m_context.get(), m_videoStream, start, AVSEEK_FLAG_BACKWARD) >= 0) {
        noteOneGroup();
        return true;
    }
    return reopen(error);
}

bool FFmpegFormat::indexReaches(int streamIndex, qint64 timestamp, QString *error)
{
    AVStream *video = videoStream();
    if (m_path.isEmpty() || !video)
        return true;
    const qint64 target = av_rescale_q(timestamp, m_context->streams[streamIndex]->time_base, video->time_base);
    const qint64 margin = av_rescale_q(qint64(readOnSeconds * 1000), AVRational{1, 1000}, video->time_base);
    // Matroska's own seek reads on to its target; AVI's does not: its
    // index has to reach the target itself.
    const qint64 leftToDemuxer = m_sharesReadIndex ? 0 : margin;
    const qint64 readTo = target
                          + (m_sharesReadIndex ? av_rescale_q(qint64(aviReadOnSeconds * 1000), AVRational{1, 1000}, video->time_base)
                                               : margin);
    const auto entriesReach = [&] {
        const int count = avformat_index_get_entries_count(video);
        return count > 0 && target - avformat_index_get_entry(video, count - 1)->timestamp <= leftToDemuxer;
    };
    if (m_sharesReadIndex && entriesReach())
        return true;
    const auto enough = [&](const CuelessIndex::Known &known) {
        takeOverEntries(known);
        return known.toEnd || (known.reach && *known.reach >= target + leftToDemuxer) || entriesReach();
    };
    const std::shared_ptr<CuelessIndex> index = CuelessIndex::forFile(m_path);
    const bool read = index->readOnUnless(
        enough, [&](const CuelessIndex::Known &known) { return readOnFrom(known, readTo); }, [this] { return interrupted(); });
    if (!read) {
        if (error)
            *error = QStringLiteral("Interrupted");
        return false;
    }
    takeOverEntries(index->known());
    return true;
}

void FFmpegFormat::takeOverEntries(const CuelessIndex::Known &known)
{
    if (known.version <= m_cuelessTaken)
        return;
    m_cuelessTaken = known.version;
    m_entriesToEnd = known.toEnd;
    for (const auto &[stream, entries] : known.entries) {
        if (stream < 0 || stream >= int(m_context->nb_streams))
            continue;
        for (const CuelessIndex::Entry &entry : entries) {
            av_add_index_entry(m_context->streams[stream], entry.position, entry.timestamp, entry.size, entry.distance, entry.flags);
            if (stream == m_videoStream)
                (entry.keyframe ? m_indexedKeyframes : m_indexedNonKeyframes).insert(entry.timestamp);
        }
    }
    // Matroska's seek reads on through the file when the keyframe it finds
    // is the last its index lists. Read to the end, the index lists them
    // all: an entry that is no keyframe, right after the last frame, keeps
    // the seek from reading on (a search for a keyframe passes over it).
    AVStream *video = videoStream();
    const int count = video ? avformat_index_get_entries_count(video) : 0;
    if (known.toEnd && !m_sharesReadIndex && count > 0) {
        const AVIndexEntry *last = avformat_index_get_entry(video, count - 1);
        if (last->timestamp < afterEveryFrame)
            av_add_index_entry(video, last->pos, afterEveryFrame, 0, 0, AVINDEX_DISCARD_FRAME);
    }
}

void FFmpegFormat::noteOneGroup()
{
    // The seek to the start read on through the file for the keyframe
    // after the first: where the index still lists that one alone, the
    // file holds no other (a recording of one long group), and no reader
    // of it need read through it again.
    AVStream *video = videoStream();
    if (m_path.isEmpty() || m_sharesReadIndex || !video || avformat_index_get_entries_count(video) != 1)
        return;
    // A reading stopped by its owner or by a failed read went not through.
    if (interrupted() || (m_context->pb && m_context->pb->error < 0))
        return;
    CuelessIndex::Known whole;
    whole.toEnd = true;
    for (const int stream : {m_videoStream, m_audioStream}) {
        if (stream < 0)
            continue;
        AVStream *listed = m_context->streams[stream];
        for (int i = 0; i < avformat_index_get_entries_count(listed); ++i) {
            const AVIndexEntry *entry = avformat_index_get_entry(listed, i);
            whole.entries[stream].push_back({entry->pos, entry->timestamp, entry->size, entry->min_distance, entry->flags, true});
        }
    }
    const std::shared_ptr<CuelessIndex> index = CuelessIndex::forFile(m_path);
    index->readOnUnless([](const CuelessIndex::Known &known) { return known.toEnd; },
                        [&](const CuelessIndex::Known &) { return std::optional(whole); }, [this] { return interrupted(); });
    takeOverEntries(index->known());
}

std::optional<CuelessIndex::Known> FFmpegFormat::readOnFrom(const CuelessIndex::Known &known, qint64 until)
{
    // From the last keyframe read (where the reading before stopped), else
    // from the start of the file.
    const auto read = known.entries.find(m_videoStream);
    const bool goesOn = known.reach && read != known.entries.end() && !read->second.empty();
    if (goesOn ? av_seek_frame(m_context.get(), m_videoStream, read->second.back().timestamp, AVSEEK_FLAG_BACKWARD) < 0 : !seekToStart())
        return std::nullopt;
    m_read = true;
    m_atStart = false;
    restartRun(!goesOn);
    FFmpegPacketPtr packet = makeFFmpegPacket();
    if (!packet)
        return std::nullopt;
    // The demuxer lists the keyframes of the streams it reads: the sound's too.
    std::vector<AVDiscard> discards;
    for (unsigned i = 0; i < m_context->nb_streams; ++i) {
        discards.push_back(m_context->streams[i]->discard);
        if (int(i) == m_videoStream || int(i) == m_audioStream)
            m_context->streams[i]->discard = AVDISCARD_DEFAULT;
    }
    CuelessIndex::Known further;
    further.reach = known.reach;
    std::set<qint64> keyframesShown;
    for (int count = 1;; ++count) {
        if (count % packetsBetweenStopChecks == 0 && interrupted())
            break; // what was read so far still counts
        const int result = av_read_frame(m_context.get(), packet.get());
        if (result == AVERROR(EAGAIN))
            continue;
        if (result < 0) {
            // The end, or a read error that reading in order stops at too;
            // an interrupted read is neither.
            further.toEnd = !interrupted();
            break;
        }
        bool past = false;
        // AVI's packets of a stream with B-frames carry their decoding time only.
        const qint64 time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (packet->stream_index == m_videoStream && time != AV_NOPTS_VALUE) {
            // An AVI's H.264 packets all pass for keyframes: their slices tell.
            const bool key = m_sharesReadIndex && videoStream()->codecpar->codec_id == AV_CODEC_ID_H264 ? H264Packet::holdsIdrSlice(*packet)
                                                                                                        : (packet->flags & AV_PKT_FLAG_KEY);
            if (key && !(packet->flags & AV_PKT_FLAG_CORRUPT))
                keyframesShown.insert(time);
            further.reach = std::max<qint64>(further.reach.value_or(time), time);
            past = time > until;
        }
        av_packet_unref(packet.get());
        if (past)
            break;
    }
    for (unsigned i = 0; i < m_context->nb_streams && i < discards.size(); ++i)
        m_context->streams[i]->discard = discards[i];
    // The demuxer's index holds what was known and what it read since.
    std::map<qint64, bool> keyframes;
    if (read != known.entries.end()) {
        for (const CuelessIndex::Entry &entry : read->second)
            keyframes[entry.timestamp] = entry.keyframe;
    }
    for (const int stream : {m_videoStream, m_audioStream}) {
        if (stream < 0)
            continue;
        AVStream *listed = m_context->streams[stream];
        std::vector<CuelessIndex::Entry> &entries = further.entries[stream];
        for (int i = 0; i < avformat_index_get_entries_count(listed); ++i) {
            const AVIndexEntry *entry = avformat_index_get_entry(listed, i);
            const bool keyframe = stream != m_videoStream || keyframesShown.count(entry->timestamp) > 0 || keyframes[entry->timestamp];
            // An AVI's seek goes to the entries its index flags as keyframes.
            const int flags = m_sharesReadIndex ? (keyframe ? AVINDEX_KEYFRAME : 0) : entry->flags;
            entries.push_back({entry->pos, entry->timestamp, entry->size, entry->min_distance, flags, keyframe});
        }
    }
    return further;
}

bool FFmpegFormat::lostAviIndex() const
{
    // An AVI's index follows its packets: where the demuxer found none, it
    // lists only the packets read while opening, which lie at the file's
    // start (a whole index reaches its end).
    AVStream *video = videoStream();
    const AVInputFormat *input = m_context->iformat;
    if (!video || !input || !input->name || std::strcmp(input->name, "avi") != 0 || !m_context->pb)
        return false;
    const int count = avformat_index_get_entries_count(video);
    const AVIndexEntry *last = count > 0 ? avformat_index_get_entry(video, count - 1) : nullptr;
    const int64_t size = avio_size(m_context->pb);
    return size > 0 && (!last || last->pos + last->size < size / 2);
}
