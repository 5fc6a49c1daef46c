#include "media/container/MatroskaTracks.h"

#include "media/base/FFmpegFourCC.h"
#include "media/container/MatroskaClusters.h"
#include "media/container/MatroskaElement.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <optional>

namespace {

constexpr quint32 tracksId = 0x1654AE6B;
constexpr quint32 trackEntryId = 0xAE;
constexpr quint32 trackTypeId = 0x83;
constexpr quint32 codecIdId = 0x86;
// The header's elements passed over before the tracks at most (the seek
// head, the segment's information, voids and the like), and the most the
// tracks may take.
constexpr int maxTopElements = 64;
constexpr qint64 maxTracksBytes = 1 << 20;

// The CodecID of the track entry in `tracks` (the Tracks element's data,
// which begins at byte `base` of the file) that is the `rank`th of those of
// `type` (1 video, 2 audio).
QByteArray codecIdIn(const QByteArray &tracks, qint64 base, qint64 type, int rank)
{
    const qint64 end = base + tracks.size();
    for (std::optional<MatroskaElement> entry = MatroskaElement::read(tracks, base, base); entry && entry->end && *entry->end <= end;
         entry = MatroskaElement::read(tracks, base, *entry->end)) {
        if (entry->id != trackEntryId)
            continue;
        qint64 trackType = -1;
        QByteArray codec;
        for (std::optional<MatroskaElement> child = MatroskaElement::read(tracks, base, entry->dataStart);
             child && child->end && *child->end <= *entry->end; child = MatroskaElement::read(tracks, base, *child->end)) {
            const QByteArray data = tracks.mid(qsizetype(child->dataStart - base), qsizetype(*child->end - child->dataStart));
            if (child->id == trackTypeId && data.size() <= 8) {
                trackType = 0;
                for (const char byte : data)
                    trackType = (trackType << 8) | uchar(byte);
            } else if (child->id == codecIdId) {
                codec = data.left(data.indexOf('\0') < 0 ? data.size() : data.indexOf('\0'));
            }
        }
        if (trackType == type && rank-- == 0)
            return codec;
    }
    return {};
}

} // namespace

QByteArray MatroskaTracks::codecId(AVIOContext *io, int type, int rank)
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
            return codecIdIn(MatroskaElement::bytesAt(io, element->dataStart, int(size)), element->dataStart, type, rank);
        }
        at = *element->end;
    }
    return {};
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
