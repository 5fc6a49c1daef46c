#pragma once

#include <QString>
#include <QStringList>

extern "C" {
#include <libavcodec/packet.h>
}

#include <functional>
#include <memory>
#include <vector>

// A media file's packets copied into another file as they are (no decoding,
// no encoding) through libavformat, after a test changed them: what the
// ffmpeg tool has no option for (keyframe flags, a last frame's duration).
class PacketRewrite
{
public:
    struct PacketFreer
    {
        void operator()(AVPacket *packet) const { av_packet_free(&packet); }
    };
    using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
    // Sees every packet in the file's order (times in the source's stream
    // time bases) and the index of the video stream; false fails the copy.
    using Edit = std::function<bool(std::vector<PacketPtr> &packets, int video, QString *error)>;

    // Writes `target` (its container from its extension; `muxerOptions` as
    // name=value pairs) from the packets of `source`, which may be the same
    // file: the copy is made beside it and then put in its place.
    static bool rewrite(const QString &source, const QString &target, const Edit &edit, const QStringList &muxerOptions = {},
                        QString *error = nullptr);
};
