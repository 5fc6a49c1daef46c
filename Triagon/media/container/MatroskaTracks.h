#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <set>

struct AVFormatContext;
struct AVIOContext;
struct AVStream;

// What a Matroska file's header says of its tracks and FFmpeg keeps not:
// the CodecID of a track whose codec it does not know, the numbers its
// blocks name their tracks by.
class MatroskaTracks
{
public:
    // The CodecID ("V_VP9") of the `rank`th track of `type` (1 video, 2
    // audio, as Matroska numbers them), read from the start of the file
    // through `io` (its read position is lost); empty when it cannot be read.
    static QByteArray codecId(AVIOContext *io, int type, int rank);
    // The track numbers of the tracks of `types` (1 video, 2 audio, 17
    // subtitles...), read from the start of the file through `io` (its read
    // position is lost); none when they cannot be read.
    static std::set<quint64> numbers(AVIOContext *io, const std::set<int> &types);
    // The codec of `stream` named for a message: a Matroska track's CodecID
    // where FFmpeg knows no codec by it, else as codecText() names it. The
    // context's read position is kept.
    static QString codecName(AVFormatContext *context, const AVStream *stream);
};
