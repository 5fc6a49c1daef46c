#include "media/container/MatroskaTracks.h"

#include "media/base/FFmpegFourCC.h"
#include "media/container/MatroskaClusters.h"
#include "media/container/MatroskaElement.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <optional>
#include <vector>

namespace {

constexpr quint32 tracksId = 0x1654AE6B;
constexpr quint32 trackEntryId = 0xAE;
constexpr quint32 trackTypeId = 0x83;
constexpr quint32 codecIdId = 0x86;
constexpr quint32 trackNumberId = 0xD7;
// The header's elements passed over before the tracks at most (the seek
// head, the segment's information, voids and the like), and the most the
// tracks may take.
constexpr int maxTopElements = 64;
constexpr qint64 maxTracksBytes = 1 << 20;

// What one track entry says.
struct TrackEntry
{
    qint64 type = -1;
    quint64 number = 0;
    QByteArray codec;
};

// The track entries in `tracks` (the Tracks element's data, which begins at
// byte `base` of the file), in order.
std::vector<TrackEntry> entriesIn(const QByteArray &tracks, qint64 base)
{
    std::vector<TrackEntry> entries;
    const qint64 end = base + tracks.size();
    for (std::optional<MatroskaElement> entry = MatroskaElement::read(tracks, base, base); entry && entry->end && *entry->end <= end;
         entry = MatroskaElement::read(tracks, base, *entry->end)) {
        if (entry->id != trackEntryId)
            continue;
        TrackEntry track;
        for (std::optional<MatroskaElement> child = MatroskaElement::read(tracks, base, entry->dataStart);
             child && child->end && *child->end <= *entry->end; child = MatroskaElement::read(tracks, base, *child->end)) {
            const QByteArray data = tracks.mid(qsizetype(child->dataStart - base), qsizetype(*child->end - child->dataStart));
            const std::optional<quint64> value = child->unsignedValue(tracks, base);
            if (child->id == trackTypeId && value)
                track.type = qint64(*value);
            else if (child->id == trackNumberId && value)
                track.number = *value;
            else if (child->id == codecIdId)
                track.codec = data.left(data.indexOf('\0') < 0 ? data.size() : data.indexOf('\0'));
        }
        entries.push_back(track);
    }
    return entries;
}

// The track entries of the file's header, read from the start of the file
// through `io` (its read position is lost); none when they cannot be read.
std::vector<TrackEntry> entriesOf(AVIOContext *io)
{
    const std::optional<MatroskaElement> segment = MatroskaElement::segment(io);
    if (!segment)
        return {};
    // The segment's elements one after the other, up to its tracks.
    qint64 at = segment->dataStart;
    for (int count = 0; count < maxTopElements; ++count) {
        const std::optional<MatroskaElement> element = MatroskaElement::readAt(io, at);
        if (!element || !element->end || element->id == MatroskaElement::clusterId)
            return {};
        if (element->id == tracksId) {
            const qint64 size = *element->end - element->dataStart;
            if (size > maxTracksBytes)
                return {};
            return entriesIn(MatroskaElement::bytesAt(io, element->dataStart, int(size)), element->dataStart);
        }
        at = *element->end;
    }
    return {};
}

} // namespace

QByteArray MatroskaTracks::codecId(AVIOContext *io, int type, int rank)
{
    for (const TrackEntry &entry : entriesOf(io)) {
        if (entry.type == type && rank-- == 0)
            return entry.codec;
    }
    return {};
}

std::set<quint64> MatroskaTracks::numbers(AVIOContext *io, const std::set<int> &types)
{
    std::set<quint64> numbers;
    for (const TrackEntry &entry : entriesOf(io)) {
        if (types.count(int(entry.type)))
            numbers.insert(entry.number);
    }
    return numbers;
}

QString MatroskaTracks::codecName(AVFormatContext *context, const AVStream *stream)
{
    if (stream->codecpar->codec_id == AV_CODEC_ID_NONE && MatroskaClusters::isMatroska(context) && context->pb) {
        // Read where the demuxer stands not, then back: it reads on from there.
        const int64_t position = avio_tell(context->pb);
        // FFmpeg makes a stream of each track entry in turn, and numbers
        // none by its track: the entry is found by its rank among those
        // of its type.
        int rank = 0;
        for (unsigned i = 0; i < context->nb_streams && context->streams[i] != stream; ++i)
            rank += context->streams[i]->codecpar->codec_type == stream->codecpar->codec_type ? 1 : 0;
        const int type = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? 2 : 1;
        const QByteArray codec = codecId(context->pb, type, rank);
        avio_seek(context->pb, position, SEEK_SET);
        if (!codec.isEmpty())
            return QString::fromLatin1(codec);
    }
    return codecText(stream->codecpar);
}
