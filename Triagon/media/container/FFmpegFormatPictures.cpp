#include "media/container/FFmpegFormat.h"

#include "media/container/FileDecodingNotes.h"
#include "media/container/H264Packet.h"
#include "media/container/MatroskaClusters.h"
#include "media/container/MatroskaTracks.h"
#include "media/container/PictureSpacing.h"

#include <QByteArrayList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// How an FFmpegFormat's pictures lie in time: the rate they step at and,
// where the container indexes every picture, their span; whether a Matroska
// file was cut short of what its header states.

namespace {

// The first packets read for the rate of a container that indexes only its
// keyframes: two seconds of pictures, within a bound on what is read (a
// poster from a slow disk waits for it once per file).
constexpr int firstPictures = 60;
constexpr int firstPacketsRead = 2000;
constexpr int64_t firstBytesRead = int64_t(4) << 20;
// The packets read after a seek to the last picture before its own comes
// (the demuxer hands those of a sample at the same place first).
constexpr int lastPacketReads = 16;
// The rounding of the muxer's note of where a track ends (a millisecond).
constexpr double taggedRounding = 1e-3;
// How far before FFmpeg's start of an MPEG-TS stream pictures shown first
// may lie (a group of pictures' leading ones), in seconds; and the part of
// a picture a length may lie past whole pictures by its time base's rounding.
constexpr double maxLeadingPictures = 1.0;
constexpr double wholePictureSlack = 0.01;
// Matroska's track types of pictures and sound.
constexpr int matroskaVideo = 1;
constexpr int matroskaAudio = 2;

bool isQuickTime(const AVFormatContext *context)
{
    const AVInputFormat *input = context ? context->iformat : nullptr;
    return input && input->name && QByteArray(input->name).split(',').contains("mov");
}

// MPEG-TS keeps no index, and the rate FFmpeg states of it is an average
// over the first pictures of the durations it gives them, which a
// broadcast's timing may put off the pictures' own steps (145/6 where they
// step 0.04 s).
bool isTransportStream(const AVFormatContext *context)
{
    const AVInputFormat *input = context ? context->iformat : nullptr;
    return input && input->name && QByteArray(input->name) == "mpegts";
}

std::vector<AVRational> statedRates(const AVStream *stream)
{
    return {stream->r_frame_rate, stream->avg_frame_rate};
}

// How much more than its pictures span a header may state and stand: a
// frame or two, or a quarter second (an edit list may end the clip before
// its last sample).
double endSlack(double rate)
{
    return std::max(rate > 0 ? 2 / rate : 0.0, 0.25);
}

// The pictures of `video` that an index lists and whose bytes lie within
// the file's `size` (every one when the size is unknown): those shown
// before the edit list's start are not the clip's.
struct HeldPictures
{
    std::vector<PictureSpacing::Picture> pictures;
    int lastEntry = -1; // the index entry of the last one by time
    size_t last = 0;    // and its place among the pictures
};

HeldPictures heldPictures(AVStream *video, int64_t size)
{
    HeldPictures held;
    const int count = avformat_index_get_entries_count(video);
    held.pictures.reserve(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry *entry = avformat_index_get_entry(video, i);
        if (!(entry->flags & AVINDEX_DISCARD_FRAME) && (size < 0 || entry->pos + entry->size <= size)) {
            if (held.pictures.empty() || entry->timestamp > held.pictures[held.last].time) {
                held.lastEntry = i;
                held.last = held.pictures.size();
            }
            held.pictures.push_back({entry->timestamp, 0});
        }
    }
    // A file cut short: its last picture lasts up to the next one listed.
    if (held.lastEntry >= 0 && held.lastEntry + 1 < count) {
        const qint64 next = avformat_index_get_entry(video, held.lastEntry + 1)->timestamp;
        held.pictures[held.last].duration = std::max<qint64>(0, next - held.pictures[held.last].time);
    }
    return held;
}

// Whether a stream's index lists a sample whose bytes lie past the file's
// `size`: the file was cut short of its header.
bool listsPastEnd(const AVFormatContext *context, int64_t size)
{
    for (unsigned i = 0; size >= 0 && i < context->nb_streams; ++i) {
        AVStream *stream = context->streams[i];
        for (int entry = 0; entry < avformat_index_get_entries_count(stream); ++entry) {
            const AVIndexEntry *listed = avformat_index_get_entry(stream, entry);
            if (listed->pos + listed->size > size)
                return true;
        }
    }
    return false;
}

// Interlaced H.264 coded as field pictures (as most 1080i camcorders write
// it) holds each picture as two packets, one per field, a field's time
// apart: the picture is the pair, shown at its first field's time for both
// fields' durations. The parser tells what the packet just read holds
// (whether it is a field; which one it names not reliably).
struct FieldPairs
{
    bool unpaired = false; // the packet read last was a first field
    int pairs = 0;

    void add(std::vector<PictureSpacing::Picture> &pictures, PictureSpacing::Picture packet, const AVCodecParserContext *parser)
    {
        const bool field = parser
                           && (parser->picture_structure == AV_PICTURE_STRUCTURE_TOP_FIELD
                               || parser->picture_structure == AV_PICTURE_STRUCTURE_BOTTOM_FIELD);
        if (field && unpaired && !pictures.empty()) {
            pictures.back().duration += packet.duration;
            unpaired = false;
            ++pairs;
            return;
        }
        pictures.push_back(packet);
        unpaired = field;
    }
};

// Where the tracks of pictures and sound end on the timeline, in seconds,
// as the muxer noted for each (FFmpeg and mkvmerge write a DURATION tag of
// "01:02:03.456000000"); none when none of them has one.
std::optional<double> taggedEnd(const AVFormatContext *context)
{
    std::optional<double> end;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        const AVDictionaryEntry *tag = av_dict_get(stream->metadata, "DURATION", nullptr, 0);
        if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) || !tag)
            continue;
        const QList<QByteArray> parts = QByteArray(tag->value).split(':');
        bool ok = parts.size() == 3;
        double seconds = 0;
        for (const QByteArray &part : parts) {
            bool read = false;
            seconds = seconds * 60 + part.toDouble(&read);
            ok = ok && read;
        }
        if (ok && std::isfinite(seconds))
            end = std::max(end.value_or(seconds), seconds);
    }
    return end;
}

} // namespace

double FFmpegFormat::frameRate() const
{
    return m_context ? pictureFacts().rate : 0;
}

bool FFmpegFormat::holdsNoPictures() const
{
    if (!m_pictureFacts && !(videoStream() && isQuickTime(m_context.get())))
        return false;
    const std::optional<double> &span = pictureFacts().indexedSpan;
    return span && !(*span > 0);
}

bool FFmpegFormat::picturesAreFieldPairs() const
{
    return m_context && pictureFacts().fieldPairs;
}

const FFmpegFormat::PictureFacts &FFmpegFormat::pictureFacts() const
{
    if (m_pictureFacts)
        return *m_pictureFacts;
    PictureFacts facts;
    if (const AVStream *video = videoStream()) {
        if (isQuickTime(m_context.get())) {
            facts = indexedPictures();
        } else if (MatroskaClusters::isMatroska(m_context.get())) {
            facts.rate = readFirstPictures().rate;
            facts.cut = segmentRunsPastEnd();
        } else if (isTransportStream(m_context.get())) {
            const FileDecodingNotes::FirstPictures first = readFirstPictures();
            facts.rate = first.rate;
            facts.fieldPairs = first.fieldPairs;
            facts.earliestPicture = first.earliest;
        } else {
            facts.rate = statedFrameRate(video);
        }
    }
    m_pictureFacts = facts;
    return *m_pictureFacts;
}

FFmpegFormat::PictureFacts FFmpegFormat::indexedPictures() const
{
    // QuickTime and MP4 list every sample, those of the fragments read so
    // far too: their decoding times step alike.
    AVStream *video = videoStream();
    const int64_t size = m_context->pb ? avio_size(m_context->pb) : -1;
    const PictureSpacing spacing = PictureSpacing::measure(heldPictures(video, size).pictures, video->time_base, statedRates(video));
    PictureFacts facts;
    facts.rate = spacing.frameRate();
    facts.indexedSpan = spacing.spanSeconds();
    // A file that lists samples past its end was cut short: it holds the
    // pictures before (none, where it was cut inside the first). One that
    // lists none there may hold more than its demuxer listed yet (the
    // fragments behind a segment index are read only as the file plays),
    // and its last picture may last longer than the usual step (a screen
    // recording's last picture stays up): where its header states more
    // than the pictures listed span, they are read.
    if (spacing.count() > 0 && statedDurationSeconds() > spacing.spanSeconds() + endSlack(spacing.frameRate())
        && !listsPastEnd(m_context.get(), size)) {
        if (const std::optional<PictureFacts> read = readIndexedPictures())
            facts = *read;
    }
    return facts;
}

std::optional<FFmpegFormat::PictureFacts> FFmpegFormat::readIndexedPictures() const
{
    // Read once for every reader of the file.
    const std::shared_ptr<FileDecodingNotes> notes = m_path.isEmpty() ? nullptr : FileDecodingNotes::forFile(m_path);
    PictureFacts facts;
    if (const std::optional<FileDecodingNotes::IndexedPictures> known = notes ? notes->indexedPictures() : std::nullopt) {
        facts.rate = known->rate;
        facts.indexedSpan = known->span;
        return facts;
    }
    // A copy, so that the reader keeps its place.
    FFmpegFormat copy = headerCopy();
    AVFormatContext *context = copy.context();
    AVStream *video = copy.videoStream();
    FFmpegPacketPtr packet = makeFFmpegPacket();
    if (!context || !context->pb || !video || copy.videoStreamIndex() != m_videoStream || !packet)
        return std::nullopt;
    for (unsigned i = 0; i < context->nb_streams; ++i)
        context->streams[i]->discard = int(i) == m_videoStream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    // A seek past the end has the demuxer read the last fragment a segment
    // index lists (and no other): it lists the pictures up to the end.
    av_seek_frame(context, m_videoStream, std::numeric_limits<int64_t>::max() / 4, AVSEEK_FLAG_BACKWARD);
    HeldPictures held = heldPictures(video, avio_size(context->pb));
    if (held.pictures.empty())
        return std::nullopt;
    // The last picture lasts as long as its sample says.
    const AVIndexEntry *entry = avformat_index_get_entry(video, held.lastEntry);
    if (av_seek_frame(context, m_videoStream, entry->timestamp, AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD) >= 0) {
        for (int read = 0; read < lastPacketReads && av_read_frame(context, packet.get()) >= 0; ++read) {
            const bool found = packet->stream_index == m_videoStream && packet->pos == entry->pos;
            if (found && packet->duration > 0)
                held.pictures[held.last].duration = packet->duration;
            av_packet_unref(packet.get());
            if (found)
                break;
        }
    }
    const PictureSpacing spacing = PictureSpacing::measure(std::move(held.pictures), video->time_base, statedRates(video));
    facts.rate = spacing.frameRate();
    facts.indexedSpan = spacing.spanSeconds();
    if (notes)
        notes->setIndexedPictures({facts.rate, spacing.spanSeconds()});
    return facts;
}

FileDecodingNotes::FirstPictures FFmpegFormat::readFirstPictures() const
{
    // Matroska's cues list keyframes only, and its blocks' stated durations
    // may be anything (1 ms each); MPEG-TS lists nothing: the rate is read
    // from the first packets' times, once for every reader of the file.
    const std::shared_ptr<FileDecodingNotes> notes = m_path.isEmpty() ? nullptr : FileDecodingNotes::forFile(m_path);
    if (notes) {
        if (const std::optional<FileDecodingNotes::FirstPictures> known = notes->firstPictures())
            return *known;
    }
    const AVStream *video = videoStream();
    FileDecodingNotes::FirstPictures first;
    FFmpegFormat copy = headerCopy();
    AVFormatContext *context = copy.context();
    if (!context || copy.videoStreamIndex() != m_videoStream) {
        first.rate = statedFrameRate(video);
        return first;
    }
    std::vector<PictureSpacing::Picture> pictures;
    FieldPairs fields;
    std::optional<size_t> firstKeyframe;
    bool leadingShown = false;
    FFmpegPacketPtr packet = makeFFmpegPacket();
    bool ended = false;
    // Packets of pictures (each field's of field pairs) are counted.
    int videoPackets = 0;
    for (int read = 0; packet && read < firstPacketsRead && videoPackets < firstPictures; ++read) {
        const int result = av_read_frame(context, packet.get());
        if (result == AVERROR(EAGAIN))
            continue;
        if (result < 0) {
            ended = true;
            break;
        }
        const qint64 time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (packet->stream_index == m_videoStream && time != AV_NOPTS_VALUE && !(packet->flags & AV_PKT_FLAG_DISCARD)) {
            if (!firstKeyframe && (packet->flags & AV_PKT_FLAG_KEY)) {
                firstKeyframe = pictures.size();
                // The pictures shown before an IDR picture refer to it alone,
                // and its decoder shows them; those before another keyframe
                // may refer to pictures before it, and are not shown where
                // the file starts there.
                leadingShown = video->codecpar->codec_id == AV_CODEC_ID_H264 && H264Packet::holdsIdrSlice(*packet);
            }
            fields.add(pictures, {time, std::max<qint64>(0, packet->duration)}, av_stream_get_parser(context->streams[m_videoStream]));
            ++videoPackets;
        }
        av_packet_unref(packet.get());
        if (context->pb && avio_tell(context->pb) > firstBytesRead)
            break;
    }
    for (size_t i = firstKeyframe.value_or(pictures.size()); leadingShown && i < pictures.size(); ++i)
        first.earliest = std::min(first.earliest.value_or(pictures[i].time), pictures[i].time);
    first.fieldPairs = fields.pairs > 0;
    // A track whose packets hold no picture has no rate; one whose first
    // stretch holds none keeps what it states.
    first.rate = pictures.empty() && !ended ? statedFrameRate(video) : 0;
    if (!pictures.empty())
        first.rate = PictureSpacing::measure(std::move(pictures), video->time_base, statedRates(video)).frameRate();
    // What an interrupted reader saw is not the file's to keep.
    if (notes && !interrupted())
        notes->setFirstPictures(first);
    return first;
}

void FFmpegFormat::placeFirstPicture()
{
    // FFmpeg starts an MPEG-TS stream at its first packet's time; pictures
    // that follow the first keyframe, an IDR picture, and are shown before
    // it (a camera's first group of pictures may open so) start the clip,
    // its end kept.
    AVStream *video = videoStream();
    if (!video || video->start_time == AV_NOPTS_VALUE || !isTransportStream(m_context.get()))
        return;
    const std::optional<qint64> earliest = pictureFacts().earliestPicture;
    if (!earliest || *earliest >= video->start_time || (video->start_time - *earliest) * av_q2d(video->time_base) > maxLeadingPictures)
        return;
    if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
        video->duration += video->start_time - *earliest;
    video->start_time = *earliest;
}

bool FFmpegFormat::segmentRunsPastEnd() const
{
    AVIOContext *io = m_context->pb;
    const int64_t size = io ? avio_size(io) : -1;
    if (size <= 0)
        return false;
    // A segment of unknown size runs past any end: its recorder wrote its
    // header before the pictures (the duration it states, where it states
    // one, is what it was asked to record), so only its end tells.
    // Read where the demuxer stands not, then back: it reads on from there.
    const int64_t position = avio_tell(io);
    const std::optional<qint64> end = MatroskaClusters::segmentEnd(io);
    avio_seek(io, position, SEEK_SET);
    return end && *end > size;
}

double FFmpegFormat::heldDurationSeconds(double stated) const
{
    const PictureFacts &facts = pictureFacts();
    if (facts.indexedSpan) {
        // A file that holds no whole picture lasts nothing, whatever its
        // header says; one that states a little more than its pictures
        // span keeps what it states.
        if (!(*facts.indexedSpan > 0))
            return 0;
        return stated > *facts.indexedSpan + endSlack(facts.rate) ? *facts.indexedSpan : stated;
    }
    // Where the pictures the file still holds end, read from its end: a
    // recording stopped early ends before what it states, and pictures
    // that start late (after the sound's priming) run past a length stated
    // from the timeline's 0.
    if (facts.cut || (MatroskaClusters::isMatroska(m_context.get()) && !statedEndHolds(stated))) {
        if (const std::optional<double> held = scannedDurationSeconds())
            return *held;
    }
    // A picture of two fields lasts both: FFmpeg may end the stream at its
    // last field's start. Its pictures are whole.
    if (facts.fieldPairs && facts.rate > 0)
        return std::ceil(stated * facts.rate - wholePictureSlack) / facts.rate;
    return stated;
}

bool FFmpegFormat::statedEndHolds(double stated) const
{
    const std::shared_ptr<FileDecodingNotes> notes = m_path.isEmpty() ? nullptr : FileDecodingNotes::forFile(m_path);
    if (const std::optional<bool> known = notes ? notes->statedEndHolds() : std::nullopt)
        return *known;
    // Blocks whose times the demuxer cannot use (it numbers the packets on
    // from 0 and the file refuses seeks) do not tell where the timeline ends.
    const AVStream *measured = videoStream() ? videoStream() : audioStream();
    AVIOContext *io = m_context->pb;
    if (!measured || !io || measured->start_time == AV_NOPTS_VALUE || m_seeksRefused)
        return true;
    // Where the muxer's notes of the tracks confirm it, it holds unread.
    const double slack = endSlack(frameRate());
    const std::optional<double> tagged = taggedEnd(m_context.get());
    const double taggedLength = tagged ? *tagged - double(startTime()) / AV_TIME_BASE : 0;
    if (tagged && taggedLength <= stated + taggedRounding && stated <= taggedLength + slack)
        return true;
    // Read where the demuxer stands not, then back: it reads on from there.
    // Only the tracks of pictures and sound count.
    const int64_t position = avio_tell(io);
    const std::set<quint64> tracks = MatroskaTracks::numbers(io, {matroskaVideo, matroskaAudio});
    const std::optional<MatroskaClusters::LastCluster> last = tracks.empty() ? std::nullopt : MatroskaClusters::last(io, tracks);
    avio_seek(io, position, SEEK_SET);
    bool holds = true;
    if (last) {
        // Every track's times are in the segment's units, as the stream's.
        const double lastStart = toSeconds(last->lastBlock.value_or(last->timestamp), measured);
        holds = lastStart < stated && stated <= lastStart + slack;
    }
    if (notes && !interrupted())
        notes->setStatedEndHolds(holds);
    return holds;
}
