#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

struct AVIOContext;

// The header of one EBML element of a Matroska file, read from its bytes
// apart from FFmpeg's demuxer: its ID, where its data starts and where it
// ends (none for an unknown size, as a live recording leaves its segment).
struct MatroskaElement
{
    // An element's ID and size take at most this many bytes.
    static constexpr int maxHeaderBytes = 12;
    // The IDs of the file's first levels: its EBML header, its segment
    // and the segment's clusters.
    static constexpr quint32 ebmlId = 0x1A45DFA3;
    static constexpr quint32 segmentId = 0x18538067;
    static constexpr quint32 clusterId = 0x1F43B675;

    quint32 id = 0;
    qint64 dataStart = 0;
    std::optional<qint64> end;

    // The element header at byte `at` of the file, from `bytes` (which begin
    // at byte `base` of the file); none when it does not lie whole in them.
    static std::optional<MatroskaElement> read(const QByteArray &bytes, qint64 base, qint64 at);
    // The value of this unsigned integer element, from `bytes` (which begin
    // at byte `base` of the file); none past 8 bytes or the bytes held.
    std::optional<quint64> unsignedValue(const QByteArray &bytes, qint64 base) const;
    // `count` bytes from byte `at` of the file through `io` (its read
    // position is lost); fewer at its end, none when it cannot be read.
    static QByteArray bytesAt(AVIOContext *io, qint64 at, int count);
    // The header at byte `at` of the file, read through `io` (its read
    // position is lost).
    static std::optional<MatroskaElement> readAt(AVIOContext *io, qint64 at);
    // The file's segment, after its EBML header at its start, read through
    // `io` (its read position is lost); none when the file does not start so.
    static std::optional<MatroskaElement> segment(AVIOContext *io);
};
