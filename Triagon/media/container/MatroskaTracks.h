#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct AVFormatContext;
struct AVIOContext;
struct AVStream;

// What a Matroska file's header says of its tracks and FFmpeg keeps not:
// the CodecID of a track whose codec it does not know.
class MatroskaTracks
{
public:
    // The CodecID ("V_VP9") of the `rank`th track of `type` (1 video, 2
    // audio, as Matroska numbers them), read from the start of the file
    // through `io` (its read position is lost); empty when it cannot be read.
    static QByteArray codecId(AVIOContext *io, int type, int rank);
    // The codec of `stream` named for a message: a Matroska track's CodecID
    // where FFmpeg knows no codec by it, else as codecText() names it. The
    // context's read position is kept.
    static QString codecName(AVFormatContext *context, const AVStream *stream);
};
