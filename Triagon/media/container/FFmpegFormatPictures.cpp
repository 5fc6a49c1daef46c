#include "media/container/FFmpegFormat.h"

#include "media/container/FileDecodingNotes.h"
#include "media/container/MatroskaClusters.h"
#include "media/container/PictureSpacing.h"

#include <QByteArrayList>

#include <algorithm>
#include <cmath>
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

// Where the last sample of `stream` that the file holds ends (its bytes
// up to `size`): -1 when it holds none. The index runs in file order.
int64_t heldSamplesEnd(AVStream *stream, int64_t size)
{
    for (int i = avformat_index_get_entries_count(stream) - 1; i >= 0; --i) {
        const AVIndexEntry *entry = avformat_index_get_entry(stream, i);
        if (size < 0 || entry->pos + entry->size <= size)
            return entry->pos + entry->size;
    }
    return -1;
}

} // namespace

double FFmpegFormat::frameRate() const
{
    return m_context ? pictureFacts().rate : 0;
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
            facts.rate = firstPacketsRate();
            facts.cut = segmentRunsPastEnd();
        } else if (isTransportStream(m_context.get())) {
            facts.rate = firstPacketsRate();
        } else {
            facts.rate = statedFrameRate(video);
        }
    }
    m_pictureFacts = facts;
    return *m_pictureFacts;
}

FFmpegFormat::PictureFacts FFmpegFormat::indexedPictures() const
{
    // QuickTime and MP4 list every sample, those of the fragments too:
    // their decoding times step alike. A sample shown before the edit
    // list's start is not one of the clip's pictures, nor one whose bytes
    // lie past the end of a cut file.
    AVStream *video = videoStream();
    const int64_t size = m_context->pb ? avio_size(m_context->pb) : -1;
    std::vector<PictureSpacing::Picture> pictures;
    const int count = avformat_index_get_entries_count(video);
    pictures.reserve(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry *entry = avformat_index_get_entry(video, i);
        if (!(entry->flags & AVINDEX_DISCARD_FRAME) && (size < 0 || entry->pos + entry->size <= size))
            pictures.push_back({entry->timestamp, 0});
    }
    const PictureSpacing spacing = PictureSpacing::measure(std::move(pictures), video->time_base, statedRates(video));
    PictureFacts facts;
    facts.rate = spacing.frameRate();
    // A fragmented file whose sidx boxes tell every fragment's time has its
    // later fragments read only as it plays: where much of the file lies
    // past the samples listed, the list is not yet the whole file.
    int64_t listedEnd = -1;
    for (unsigned i = 0; i < m_context->nb_streams; ++i)
        listedEnd = std::max(listedEnd, heldSamplesEnd(m_context->streams[i], size));
    const bool wholeList = size < 0 || (listedEnd >= 0 && size - listedEnd <= size / 4);
    if (spacing.count() > 0 && wholeList)
        facts.indexedSpan = spacing.spanSeconds();
    // Fragments (their movie header lists no sample) are given an end, not
    // a length: where their times start late, the clip starts there.
    facts.statesFragmentsEnd = !wholeList && video->nb_frames == 0;
    return facts;
}

double FFmpegFormat::firstPacketsRate() const
{
    // Matroska's cues list keyframes only, and its blocks' stated durations
    // may be anything (1 ms each); MPEG-TS lists nothing: the rate is read
    // from the first packets' times, once for every reader of the file.
    const std::shared_ptr<FileDecodingNotes> notes = m_path.isEmpty() ? nullptr : FileDecodingNotes::forFile(m_path);
    if (notes) {
        if (const std::optional<double> known = notes->frameRate())
            return *known;
    }
    const AVStream *video = videoStream();
    FFmpegFormat copy = headerCopy();
    AVFormatContext *context = copy.context();
    if (!context || copy.videoStreamIndex() != m_videoStream)
        return statedFrameRate(video);
    std::vector<PictureSpacing::Picture> pictures;
    FFmpegPacketPtr packet = makeFFmpegPacket();
    bool ended = false;
    for (int read = 0; packet && read < firstPacketsRead && int(pictures.size()) < firstPictures; ++read) {
        const int result = av_read_frame(context, packet.get());
        if (result == AVERROR(EAGAIN))
            continue;
        if (result < 0) {
            ended = true;
            break;
        }
        const qint64 time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (packet->stream_index == m_videoStream && time != AV_NOPTS_VALUE && !(packet->flags & AV_PKT_FLAG_DISCARD))
            pictures.push_back({time, std::max<qint64>(0, packet->duration)});
        av_packet_unref(packet.get());
        if (context->pb && avio_tell(context->pb) > firstBytesRead)
            break;
    }
    // A track whose packets hold no picture has no rate; one whose first
    // stretch holds none keeps what it states.
    double rate = pictures.empty() && !ended ? statedFrameRate(video) : 0;
    if (!pictures.empty())
        rate = PictureSpacing::measure(std::move(pictures), video->time_base, statedRates(video)).frameRate();
    if (notes)
        notes->setFrameRate(rate);
    return rate;
}

bool FFmpegFormat::segmentRunsPastEnd() const
{
    AVIOContext *io = m_context->pb;
    const int64_t size = io ? avio_size(io) : -1;
    if (size <= 0)
        return false;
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
        // Within a frame or two (or a quarter second) the header's length
        // stands: an edit list may end the clip before its last sample.
        const double frame = facts.rate > 0 ? 1.0 / facts.rate : 0;
        return stated > *facts.indexedSpan + std::max(2 * frame, 0.25) ? *facts.indexedSpan : stated;
    }
    if (facts.statesFragmentsEnd && stated > videoStartSeconds())
        return stated - videoStartSeconds();
    if (facts.cut) {
        // Where the pictures the file still holds end, read from its end.
        if (const std::optional<double> held = scannedDurationSeconds(); held && *held < stated)
            return *held;
    }
    return stated;
}
