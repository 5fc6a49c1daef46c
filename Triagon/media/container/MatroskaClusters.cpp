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
#include <utility>

namespace {

constexpr quint32 clusterId = MatroskaElement::clusterId;
constexpr quint32 timestampId = 0xE7;
constexpr quint32 simpleBlockId = 0xA3;
constexpr quint32 blockGroupId = 0xA0;
constexpr quint32 blockId = 0xA1;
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
// The stretch at the end of a file read for its last cluster, and how far
// it may grow (four times at each try).
constexpr qint64 lastFirstReach = 64 * 1024;
constexpr qint64 lastMaxReach = 1024 * 1024;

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

// A block's track number and its time relative to its cluster's, from the
// head of its data: the number (a variable-length integer), then 16 bits.
std::optional<std::pair<quint64, qint16>> blockHead(const QByteArray &bytes, qint64 base, qint64 at)
{
    const qint64 index = at - base;
    if (index < 0 || index >= bytes.size())
        return std::nullopt;
    const uchar first = uchar(bytes[qsizetype(index)]);
    int length = 1;
    while (length <= 8 && !(first & (0x80 >> (length - 1))))
        ++length;
    if (length > 8 || index + length + 2 > bytes.size())
        return std::nullopt;
    quint64 track = first & (0xFF >> length);
    for (int i = 1; i < length; ++i)
        track = (track << 8) | uchar(bytes[qsizetype(index + i)]);
    const auto high = uchar(bytes[qsizetype(index + length)]);
    const auto low = uchar(bytes[qsizetype(index + length + 1)]);
    return std::pair{track, qint16(quint16((high << 8) | low))};
}

// What the cluster at `at` holds, read from `bytes`, which run from byte
// `base` to the end of the file.
MatroskaClusters::LastCluster readCluster(const QByteArray &bytes, qint64 base, qint64 at, const std::set<quint64> &tracks)
{
    MatroskaClusters::LastCluster cluster;
    const std::optional<MatroskaElement> header = MatroskaElement::read(bytes, base, at);
    const qint64 end = std::min(header->end.value_or(base + bytes.size()), base + bytes.size());
    std::optional<qint16> latest;
    const auto noteBlock = [&](qint64 data) {
        const auto head = blockHead(bytes, base, data);
        if (head && tracks.count(head->first))
            latest = std::max(latest.value_or(head->second), head->second);
    };
    for (std::optional<MatroskaElement> child = MatroskaElement::read(bytes, base, header->dataStart);
         child && child->end && *child->end <= end; child = MatroskaElement::read(bytes, base, *child->end)) {
        if (child->id == timestampId) {
            cluster.timestamp = qint64(
                std::min<quint64>(child->unsignedValue(bytes, base).value_or(0), std::numeric_limits<qint64>::max() / 2));
        } else if (child->id == simpleBlockId) {
            noteBlock(child->dataStart);
        } else if (child->id == blockGroupId) {
            for (std::optional<MatroskaElement> inner = MatroskaElement::read(bytes, base, child->dataStart);
                 inner && inner->end && *inner->end <= *child->end; inner = MatroskaElement::read(bytes, base, *inner->end)) {
                if (inner->id == blockId)
                    noteBlock(inner->dataStart);
            }
        } else if (std::find(std::begin(clusterChildren), std::end(clusterChildren), child->id) == std::end(clusterChildren)) {
            break;
        }
    }
    if (latest)
        cluster.lastBlock = cluster.timestamp + *latest;
    return cluster;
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

std::optional<MatroskaClusters::LastCluster> MatroskaClusters::last(AVIOContext *io, const std::set<quint64> &tracks)
{
    const qint64 size = io ? avio_size(io) : -1;
    if (size <= 0)
        return std::nullopt;
    const QByteArray id = QByteArray::fromHex("1F43B675");
    for (qint64 reach = lastFirstReach; reach <= lastMaxReach; reach *= 4) {
        const qint64 base = std::max<qint64>(0, size - reach);
        const QByteArray bytes = MatroskaElement::bytesAt(io, base, int(size - base));
        if (bytes.size() != size - base)
            return std::nullopt;
        // The cluster that starts nearest the end is the last.
        for (qsizetype at = bytes.lastIndexOf(id); at >= 0; at = at > 0 ? bytes.lastIndexOf(id, at - 1) : -1) {
            if (startsCluster(bytes, base, base + at))
                return readCluster(bytes, base, base + at, tracks);
        }
        if (base == 0)
            break;
    }
    return std::nullopt;
}
