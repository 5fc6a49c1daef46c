#include "media/container/MatroskaClusters.h"

#include "media/container/MatroskaElement.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr quint32 clusterId = MatroskaElement::clusterId;
constexpr quint32 timestampId = 0xE7;
// The elements a cluster holds: Timecode, CRC-32, Void, Position, PrevSize,
// SimpleBlock, BlockGroup, EncryptedBlock, SilentTracks.
constexpr quint32 clusterChildren[] = {0xE7, 0xBF, 0xEC, 0xA7, 0xAB, 0xA3, 0xA0, 0xAF, 0x5854};
// Bytes read backwards at first, then twice as many each time, up to the most.
constexpr qint64 firstReach = 64 * 1024;
constexpr qint64 maxReach = 32 * 1024 * 1024;
// An element's ID and size take at most this many bytes.
constexpr int maxHeaderBytes = MatroskaElement::maxHeaderBytes;
// Bytes searched forwards at a time; each read holds the start of the next
// too, so that a cluster's header across the two is read whole.
constexpr int searchChunk = 64 * 1024;
constexpr int searchOverlap = 4 * maxHeaderBytes;

// Whether a cluster starts at `at` and holds `position` in one of its
// elements: its children, read one after the other, reach it. (A cluster's
// ID found by chance inside a block's data passes for one almost never.)
bool holds(const QByteArray &bytes, qint64 base, qint64 at, qint64 position)
{
    const std::optional<MatroskaElement> cluster = MatroskaElement::read(bytes, base, at);
    if (!cluster || cluster->id != clusterId || (cluster->end && *cluster->end <= position))
        return false;
    for (qint64 child = cluster->dataStart; child <= position;) {
        const std::optional<MatroskaElement> element = MatroskaElement::read(bytes, base, child);
        if (!element || !element->end
            || std::find(std::begin(clusterChildren), std::end(clusterChildren), element->id) == std::end(clusterChildren))
            return false;
        if (position < *element->end)
            return position >= element->dataStart;
        child = *element->end;
    }
    return false;
}

// Whether a cluster starts at `at`: its header, then its elements one after
// the other up to its timestamp, which every cluster holds ahead of its
// blocks' times; muxers write others before it (a CRC-32, the cluster's
// position, the previous one's size). A cluster's ID found by chance in a
// block's data is not followed so.
bool startsCluster(const QByteArray &bytes, qint64 base, qint64 at)
{
    const std::optional<MatroskaElement> cluster = MatroskaElement::read(bytes, base, at);
    if (!cluster || cluster->id != clusterId)
        return false;
    for (std::optional<MatroskaElement> child = MatroskaElement::read(bytes, base, cluster->dataStart); child && child->end;
         child = MatroskaElement::read(bytes, base, *child->end)) {
        if (child->id == timestampId)
            return true;
        if (std::find(std::begin(clusterChildren), std::end(clusterChildren), child->id) == std::end(clusterChildren)
            || (cluster->end && *child->end > *cluster->end))
            return false;
    }
    return false;
}

} // namespace

bool MatroskaClusters::isMatroska(const AVFormatContext *context)
{
    return context && context->iformat && context->iformat->name && std::strstr(context->iformat->name, "matroska");
}

qint64 MatroskaClusters::firstFrom(AVIOContext *io, qint64 from)
{
    const QByteArray id = QByteArray::fromHex("1F43B675");
    for (qint64 at = std::max<qint64>(0, from); io; at += searchChunk) {
        if (avio_seek(io, at, SEEK_SET) != at)
            return -1;
        QByteArray bytes(searchChunk + searchOverlap, Qt::Uninitialized);
        const int read = avio_read(io, reinterpret_cast<unsigned char *>(bytes.data()), int(bytes.size()));
        if (read <= 0)
            return -1;
        bytes.truncate(read);
        for (qsizetype i = bytes.indexOf(id); i >= 0 && i < searchChunk; i = bytes.indexOf(id, i + 1)) {
            if (startsCluster(bytes, at, at + i))
                return at + i;
        }
        if (read <= searchChunk)
            return -1; // the end of the file
    }
    return -1;
}

qint64 MatroskaClusters::startOf(AVIOContext *io, qint64 position)
{
    if (!io || position <= 0)
        return -1;
    QByteArray bytes;
    qint64 base = position + maxHeaderBytes;
    for (qint64 reach = firstReach; base > 0; reach *= 2) {
        if (position - base >= maxReach)
            return -1;
        // The bytes before those read so far, and the header of the block at the position.
        const qint64 from = std::max<qint64>(0, position - std::min(reach, maxReach));
        QByteArray more(qsizetype(base - from), Qt::Uninitialized);
        if (avio_seek(io, from, SEEK_SET) < 0)
            return -1;
        qint64 got = 0;
        while (got < more.size()) {
            const int read = avio_read(io, reinterpret_cast<unsigned char *>(more.data() + got), int(more.size() - got));
            if (read <= 0)
                break;
            got += read;
        }
        if (got < more.size() && bytes.isEmpty())
            more.truncate(qsizetype(got)); // the end of the file
        else if (got < more.size())
            return -1;
        const qsizetype searchedFrom = more.size();
        bytes.prepend(more);
        base = from;
        // Cluster IDs that start in the new bytes, the nearest first.
        const QByteArray id = QByteArray::fromHex("1F43B675");
        for (qsizetype at = bytes.lastIndexOf(id, std::min<qsizetype>(searchedFrom, position - base)); at >= 0;
             at = at > 0 ? bytes.lastIndexOf(id, at - 1) : -1) {
            if (holds(bytes, base, base + at, position))
                return base + at;
        }
    }
    return -1;
}

std::optional<qint64> MatroskaClusters::sizeAt(AVIOContext *io, qint64 at)
{
    const std::optional<MatroskaElement> element = MatroskaElement::readAt(io, at);
    if (!element || !element->end)
        return std::nullopt;
    return *element->end - at;
}

std::optional<qint64> MatroskaClusters::segmentEnd(AVIOContext *io)
{
    const std::optional<MatroskaElement> segment = MatroskaElement::segment(io);
    if (!segment)
        return std::nullopt;
    return segment->end.value_or(std::numeric_limits<qint64>::max());
}
