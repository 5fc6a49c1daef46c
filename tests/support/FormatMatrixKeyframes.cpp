#include "support/FormatMatrix.h"
#include "support/PacketRewrite.h"

#include <algorithm>
#include <vector>

// Marking frames as keyframes in a file's container: the packets are copied
// as they are (no decoding, no encoding), with the keyframe flag set on the
// video packets of the frames asked for.

bool FormatMatrix::markKeyframes(const QString &path, const QList<int> &frames, QString *error)
{
    return PacketRewrite::rewrite(
        path, path,
        [&](std::vector<PacketRewrite::PacketPtr> &packets, int video, QString *editError) {
            if (video < 0) {
                if (editError)
                    *editError = QStringLiteral("no video stream to mark");
                return false;
            }
            // The video frames numbered by their presentation times.
            std::vector<qint64> shown;
            for (const PacketRewrite::PacketPtr &packet : packets) {
                if (packet->stream_index == video)
                    shown.push_back(packet->pts);
            }
            std::sort(shown.begin(), shown.end());
            std::vector<qint64> marked;
            for (const int frame : frames) {
                if (frame < 0 || frame >= int(shown.size())) {
                    if (editError)
                        *editError = QStringLiteral("no frame %1 to mark").arg(frame);
                    return false;
                }
                marked.push_back(shown[size_t(frame)]);
            }
            for (PacketRewrite::PacketPtr &packet : packets) {
                if (packet->stream_index == video && std::find(marked.begin(), marked.end(), packet->pts) != marked.end())
                    packet->flags |= AV_PKT_FLAG_KEY;
            }
            return true;
        },
        {}, error);
}
