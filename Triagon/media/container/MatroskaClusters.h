#pragma once

#include <QtGlobal>

#include <optional>
#include <set>

struct AVFormatContext;
struct AVIOContext;

// Where reading a Matroska file can start anywhere but at its beginning
// (a seek by byte position, the scan of its end): the demuxer takes up
// reading again only at the start of a top-level element, and a block's
// packet lies inside its cluster.
class MatroskaClusters
{
public:
    // Whether the file is Matroska (or WebM).
    static bool isMatroska(const AVFormatContext *context);
    // The first cluster that starts at or after `from`, read forwards
    // through `io` (its read position is lost); -1 when none does.
    static qint64 firstFrom(AVIOContext *io, qint64 from);
    // The start of the cluster that holds the block whose data begins at
    // `position`, read backwards through `io` (its read position is lost);
    // -1 when none is found within a reach that covers any cluster a muxer
    // writes.
    static qint64 startOf(AVIOContext *io, qint64 position);
    // The size of the element whose header starts at `at` (a cluster's),
    // read through `io` (its read position is lost); none when it is
    // unknown or cannot be read.
    static std::optional<qint64> sizeAt(AVIOContext *io, qint64 at);
    // Where the file's segment ends by the size its header gives, read from
    // the start of the file through `io` (its read position is lost); none
    // for a header that cannot be read. A file that ends before it was cut
    // short. A segment of unknown size (written live, its size never filled
    // in) ends past any file: where it ends only the file's end tells.
    static std::optional<qint64> segmentEnd(AVIOContext *io);

    // The last cluster of a whole file, read from its end (a first stretch
    // of 64 KB, widened up to a megabyte): its timestamp and the latest
    // timestamp of its blocks of `tracks` (none when it holds none of them),
    // in the segment's timestamp units, as the demuxer's packets have them.
    // None when no cluster starts in that stretch.
    struct LastCluster
    {
        qint64 timestamp = 0;
        std::optional<qint64> lastBlock;
    };
    static std::optional<LastCluster> last(AVIOContext *io, const std::set<quint64> &tracks);
};
